#pragma once

#include "simreply.h"

#include <functional>
#include <vector>

namespace storesim {

class StoreState;

// How a function's address is formed: most sit under "tvesmar" and carry the database
// segment; the employee list sits under "vesmar"; the server time carries no segment.
enum class PathWord { Tvesmar, Vesmar };
enum class Segment { Required, None };
enum class Method { Get, Post };

using Handler = std::function<SimReply(StoreState &, const SimCall &)>;

struct Route
{
    QString function;
    PathWord word = PathWord::Tvesmar;
    Segment segment = Segment::Required;
    Method method = Method::Get;
    Handler handler;
    // The answer depends on the catalogue and the address alone, so it is kept until the
    // catalogue changes.
    bool cacheable = false;
    // Of a cacheable read, the argument forms besides the bare address whose answers are built
    // when the store is loaded: those the terminal's start-up asks for.
    std::vector<QStringList> preparedArgs = {};
    // A write that changes what cacheable reads answer.
    bool changesCatalogue = false;
};

// Every store function the simulator answers. Adding one is adding a handler and a line here.
const std::vector<Route> &routes();
const Route *findRoute(const QString &function);

} // namespace storesim
