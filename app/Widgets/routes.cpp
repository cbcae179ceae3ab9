/*
 * Keeps the route table in one function-local hash keyed by route name. Registration, lookups
 * checked by argument type, building by name, and refresh all go through it. A failed lookup
 * writes a console line and gives nullptr or does nothing.
 */
#include "Widgets/routes.h"

#include "platform/console.h"

#include <QWidget>
#include <algorithm>

QHash<QString, Routes::Entry> &Routes::table()
{
    // As a function-local static, the hash exists on first use, before any registration.
    static QHash<QString, Entry> entries;
    return entries;
}

void Routes::insert(const QString &name, Entry entry)
{
    auto &entries = table();
    const auto found = entries.constFind(name);
    // A name already registered with a different argument type keeps its first entry. The same
    // type replaces the entry.
    if (found != entries.constEnd() && found->arguments != entry.arguments) {
        platform::console(QStringLiteral("[Routes] Rota já registrada com outros argumentos: ") + name);
        return;
    }
    entries.insert(name, std::move(entry));
}

const Routes::Entry *Routes::find(const QString &name, std::type_index arguments)
{
    const auto &entries = table();
    const auto found = entries.constFind(name);
    // A matching name with the wrong argument type counts as not registered, so build's
    // static_cast only ever sees the type it was registered with.
    if (found == entries.constEnd() || found->arguments != arguments) {
        platform::console(QStringLiteral("[Routes] Rota não registrada: ") + name);
        return nullptr;
    }
    return &*found;
}

QWidget *Routes::make(const QString &name)
{
    const auto &entries = table();
    const auto found = entries.constFind(name);
    if (found == entries.constEnd()) {
        platform::console(QStringLiteral("[Routes] Rota não registrada: ") + name);
        return nullptr;
    }
    // buildByName is set only for routes whose argument struct is empty.
    if (!found->buildByName) {
        platform::console(QStringLiteral("[Routes] Rota pede argumentos: ") + name);
        return nullptr;
    }
    return found->buildByName();
}

void Routes::refreshNamed(const QString &name, QWidget *page)
{
    // Refreshes only a page whose class name equals the route name.
    if (!isPageNamed(name, page))
        return;
    const auto found = table().constFind(name);
    if (found != table().constEnd() && found->refresh)
        found->refresh(page);
}

bool Routes::isPageNamed(const QString &name, const QWidget *page)
{
    return page && QLatin1String(page->metaObject()->className()) == name;
}

QStringList Routes::names()
{
    QStringList all = table().keys();
    // QHash order is arbitrary, so the names are sorted to give a stable list.
    std::sort(all.begin(), all.end());
    return all;
}

void Routes::clear()
{
    table().clear();
}
