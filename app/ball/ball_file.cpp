/*
 * Reads the saved scale text; "erro" from readData2 gives none. Otherwise it must parse as a JSON
 * object. The "ballSerial" text is taken, and temPorta requires it present, not null and
 * non-empty.
 */
#include "ball/ball_file.h"

#include "platform/errors.h"
#include "platform/json.h"
#include "utils/local_files.h"

std::optional<BallSalva> lerBallSalva()
{
    const QString text = LocalFiles().readData2(QStringLiteral("ball"));
    if (text == QLatin1String("erro"))
        return std::nullopt;
    const platform::JsonValue json = platform::parseJson(text);
    if (!json.isObject())
        throw platform::TypeError(QStringLiteral("\"ball\" não é um objeto: ") + json.kindName());
    const platform::JsonValue *porta = json.find(u"ballSerial");
    BallSalva salva;
    salva.ballSerial = porta ? porta->toText() : QStringLiteral("null");
    salva.temPorta = porta && !porta->isNull() && !salva.ballSerial.isEmpty();
    return salva;
}
