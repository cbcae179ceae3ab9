/*
 * Drives the fingerprint readers through a PosPrinterChannel, trying the iDBio reader first and
 * falling back to the Nitgen one. getUser opens a capture dialog and starts a detached capture.
 * After a delay, it reads a finger, matches the code against FuncRepository::funcsList and fills
 * codFun and senha. Enrolment caches each template before storing it, so the Nitgen reader can be
 * reloaded from the cache before a capture. templatesLoaded marks that reload as done until the
 * cache changes.
 */
#include "core/services/bio_service.h"

#include "core/repositories/func_repository.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "core/order_routes.h"

using platform::console;

// The capture dialog and the screen it stands on, as the delayed capture sees them.
class DialogWatch
{
public:
    std::shared_ptr<DialogHandle> dialog;
    platform::ScreenContext *context = nullptr;
    // A weak reference to the screen's lifetime; its expiry tells the delayed capture that the
    // screen is gone, without keeping it alive.
    std::weak_ptr<const void> contextLife;

    // The user has not dismissed the capture yet and its screen is still there.
    bool waiting() const { return dialog->isOpen() && !contextLife.expired(); }
};

namespace {

QString errorOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const platform::AppError *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

} // namespace

BioService::BioService(std::shared_ptr<PosPrinterChannel> channel)
    : m_channel(std::move(channel))
{
}

// Every reader call goes through here, so a service built without a channel fails at its first
// reader call.
std::shared_ptr<PosPrinterChannel> BioService::channel() const
{
    if (!m_channel)
        throw platform::NotImplementedError(QStringLiteral("pos_printer: sem serviços do terminal"));
    return m_channel;
}

void BioService::reset()
{
    _digitalTemplates.clear();
    templatesLoaded = false;
    codFun.clear();
    senha.clear();
}

QCoro::Task<> BioService::getUser(platform::ScreenContext &context)
{
    // Cleared first, so a capture that fails or is dismissed leaves codFun "".
    codFun.clear();
    senha.clear();
    console(QStringLiteral("[Biometria][getUser] Aguardando leitura do dedo..."));
    auto watch = std::make_shared<DialogWatch>();
    watch->dialog = OrderRoutes::current()->openFingerprintDialog(context, QStringLiteral("Aproxime o dedo cadastrado do leitor..."));
    watch->context = &context;
    watch->contextLife = context.lifetime();
    // Ownerless: the capture watches its dialog and screen itself (waiting()), and a reader once
    // asked must be heard to its end to be free for the next capture.
    platform::spawnEffect([&] { return captureLater(*this, watch); });
    // getUser finishes when the dialog closes, whether the capture or the user closed it.
    const std::shared_ptr<DialogHandle> dialog = watch->dialog;
    co_await dialog->closed();
}

QCoro::Task<> BioService::captureLater(BioService self, std::shared_ptr<DialogWatch> watch)
{
    // The dialog goes on screen first.
    co_await platform::delay(1000);
    if (!watch->waiting())
        co_return;
    QString code;
    try {
        code = co_await self.captureAvailableReader();
    } catch (const std::exception &error) {
        // No result: the dialog stays until the user dismisses it and codFun stays "".
        console(QStringLiteral("[Biometria][getUser] Falha na leitura: ") + errorOf(error));
        co_return;
    }
    // A finger read after the dialog closed or the screen left is dropped and sets nothing.
    if (!watch->waiting()) {
        console(QStringLiteral("[Biometria][getUser] Leitura recebida após o fechamento; ignorada"));
        co_return;
    }
    std::shared_ptr<const Funcs> employee;
    // "-1" is the readers' no-match answer and skips the search.
    if (code != QLatin1String("-1")) {
        console(QStringLiteral("[Biometria][getUser] Procurando COD_FUN %1 em %2 funcionários").arg(code).arg(FuncRepository::funcsList->size()));
        for (const auto &func : *FuncRepository::funcsList) {
            // Both sides are compared trimmed, so " 42" matches "42"; the first match wins.
            if (func && func->codFunc && func->codFunc->trimmed() == code.trimmed()) {
                employee = func;
                break;
            }
        }
    }
    if (employee) {
        codFun = employee->codFunc.value_or(QString());
        senha = employee->senha.value_or(QString());
        console(QStringLiteral("[Biometria][getUser] Funcionário identificado — COD_FUN: ") + codFun);
        watch->dialog->close();
        co_return;
    }
    // Reached for "-1" and for a code that no loaded employee has. The dialog closes only after
    // the "not found" message is dismissed.
    codFun = QStringLiteral("-1");
    console(QStringLiteral("[Biometria][getUser] Usuário não encontrado na base"));
    co_await watch->context->titleDialog(QStringLiteral("Usuário não encontrado"));
    watch->dialog->close();
}

QCoro::Task<QString> BioService::captureAvailableReader()
{
    try {
        // A failure of the iDBio check or capture is logged and falls through to the Nitgen
        // reader.
        if (co_await isIDBioConnected()) {
            console(QStringLiteral("[Biometria] Leitor ativo: Control ID iDBio"));
            co_return co_await captureIDBio();
        }
    } catch (const std::exception &error) {
        console(QStringLiteral("[Biometria][iDBio] Falha ao verificar leitor: ") + errorOf(error));
    }
    console(QStringLiteral("[Biometria] Leitor ativo: Nitgen"));
    co_await loadNitgenCachedTemplates();
    co_return co_await capture();
}

QCoro::Task<> BioService::addDigitalAvailableReader(qint64 code, QString fingerprintTemplate)
{
    // Cached before any reader call, so a later Nitgen reload has the template even if storing it
    // now fails.
    cacheDigital(code, fingerprintTemplate);
    try {
        // A failed iDBio check or insert falls back to Nitgen; a false result from the iDBio
        // insert does not.
        if (co_await isIDBioConnected()) {
            co_await addDigitalIDBio(code, fingerprintTemplate);
            co_return;
        }
    } catch (const std::exception &error) {
        console(QStringLiteral("[Biometria][iDBio] Falha ao salvar template: ") + errorOf(error));
    }
    co_await addDigital(code, std::move(fingerprintTemplate));
}

QCoro::Task<bool> BioService::isIDBioConnected()
{
    const auto ch = channel();
    co_return co_await ch->idbioIsConnected();
}

namespace {

QString noteCapture(const QString &prefix, const QString &id)
{
    if (id == QLatin1String("-1"))
        console(prefix + QStringLiteral("Digital não reconhecida (retorno: -1)"));
    else
        console(prefix + QStringLiteral("Digital reconhecida — COD_FUN: ") + id);
    return id;
}

} // namespace

QCoro::Task<QString> BioService::captureIDBio()
{
    const auto ch = channel();
    const QString id = co_await ch->idbioCapture();
    co_return noteCapture(QStringLiteral("[Biometria][iDBio] "), id);
}

QCoro::Task<QString> BioService::capture()
{
    const auto ch = channel();
    const QString id = co_await ch->biometriaCapture();
    co_return noteCapture(QStringLiteral("[Biometria][Nitgen] "), id);
}

QCoro::Task<bool> BioService::addDigitalIDBio(qint64 code, QString fingerprintTemplate)
{
    const auto ch = channel();
    const bool stored = co_await ch->idbioInsertBio(code, std::move(fingerprintTemplate));
    console(QStringLiteral("[Biometria][iDBio] Template do COD_FUN %1 %2").arg(code).arg(stored ? QStringLiteral("salvo") : QStringLiteral("não salvo")));
    co_return stored;
}

QCoro::Task<bool> BioService::addDigital(qint64 code, QString fingerprintTemplate)
{
    const auto ch = channel();
    const bool stored = co_await ch->biometriaInsertBio(code, std::move(fingerprintTemplate));
    console(QStringLiteral("[Biometria][Nitgen] Template do COD_FUN %1 %2").arg(code).arg(stored ? QStringLiteral("carregado") : QStringLiteral("não carregado")));
    co_return stored;
}

QCoro::Task<> BioService::loadNitgenCachedTemplates()
{
    if (templatesLoaded) {
        console(QStringLiteral("[Biometria][Nitgen] Templates ja carregados em memoria: %1").arg(_digitalTemplates.size()));
        co_return;
    }
    if (_digitalTemplates.empty()) {
        console(QStringLiteral("[Biometria][Nitgen] Nenhum template em cache para carregar"));
        co_return;
    }
    // A copy: the cache may change while the reader is being loaded.
    const std::vector<std::pair<qint64, QString>> cached = _digitalTemplates;
    int count = 0;
    for (const auto &[code, fingerprint] : cached) {
        if (co_await addDigital(code, fingerprint))
            ++count;
    }
    // True if at least one template was accepted. For example, 3 of 5 skips the reload next time,
    // while 0 of 5 retries them all.
    templatesLoaded = count > 0;
    console(QStringLiteral("[Biometria][Nitgen] Templates carregados no IndexSearch: %1/%2").arg(count).arg(cached.size()));
}

void BioService::cacheDigital(qint64 code, const QString &fingerprintTemplate)
{
    // Any new or replaced template makes the next Nitgen capture reload the whole cache.
    templatesLoaded = false;
    for (auto &entry : _digitalTemplates) {
        // One entry per code: re-enrolling replaces the template in place.
        if (entry.first == code) {
            entry.second = fingerprintTemplate;
            return;
        }
    }
    _digitalTemplates.emplace_back(code, fingerprintTemplate);
}
