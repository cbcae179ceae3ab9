#pragma once
// The screens by name. A screen that opens another asks this table for a new page of that route
// with the route's arguments, so screens never include one another; the application's entry
// fills the table with every screen it has. Each route is a small struct in `route`: its name
// (the screen's class name, which is also the name its navigator route gets) and the arguments
// the screen is built with, so a wrong argument does not compile.

#include "mapClass/categorias.h"
#include "mapClass/depart.h"
#include "mapClass/dp_list_imp.h"
#include "mapClass/imp_cad.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <typeindex>

class QWidget;

namespace route {

// The start-up screen, run again after a change of Bizerba mode.
struct SplashScreen { static constexpr const char *name = "SplashScreen"; };
// The order screens.
struct InitScreen { static constexpr const char *name = "InitScreen"; };
struct Prods_Screen { static constexpr const char *name = "Prods_Screen"; };
struct AddProd_Screen { static constexpr const char *name = "AddProd_Screen"; };
struct Cmd_Screen { static constexpr const char *name = "Cmd_Screen"; };
struct SearchProdScreen { static constexpr const char *name = "SearchProdScreen"; };
// The settings menu and the pages it opens.
struct ConfigOptions { static constexpr const char *name = "ConfigOptions"; };
struct AppConfigsScreen
{
    static constexpr const char *name = "AppConfigsScreen";
    bool avancado = false;
};
struct UpdateAppPage { static constexpr const char *name = "UpdateAppPage"; };
struct Nfe_comandas { static constexpr const char *name = "Nfe_comandas"; };
struct new_cate { static constexpr const char *name = "new_cate"; };
struct AltCate
{
    static constexpr const char *name = "AltCate";
    // What the page closes its route with once the category was changed.
    static inline const QString kResultado = QStringLiteral("changed");
    Categorias categoria;
};
struct connect_prod { static constexpr const char *name = "connect_prod"; };
struct imp_config { static constexpr const char *name = "imp_config"; };
struct AltImp
{
    static constexpr const char *name = "AltImp";
    ImpCad imp;
};
struct VinculaImp { static constexpr const char *name = "VinculaImp"; };
struct subdept
{
    static constexpr const char *name = "subdept";
    DpListImp dept;
};
struct ObsPre { static constexpr const char *name = "ObsPre"; };
struct ObsPreDepat
{
    static constexpr const char *name = "ObsPreDepat";
    Depart depart;
};

} // namespace route

class Routes
{
public:
    Routes() = delete;

    template<typename R>
    using Builder = std::function<QWidget *(const R &)>;

    // Registers how route R is built; a later registration of R replaces it. A name already taken
    // by a route of other arguments is refused (a console line says so).
    template<typename R>
    static void add(Builder<R> build, std::function<void(QWidget *)> refresh = {})
    {
        Entry entry;
        entry.arguments = std::type_index(typeid(R));
        if constexpr (std::is_empty_v<R>)
            entry.buildByName = [build] { return build(R{}); };
        entry.build = [build = std::move(build)](const void *arguments) {
            return build(*static_cast<const R *>(arguments));
        };
        entry.refresh = std::move(refresh);
        insert(QString::fromLatin1(R::name), std::move(entry));
    }

    // A new page of route R built with `arguments`; nullptr (and a console line) when the entry
    // registered no such route.
    template<typename R>
    static QWidget *make(const R &arguments = R{})
    {
        const Entry *entry = find(QString::fromLatin1(R::name), std::type_index(typeid(R)));
        return entry ? entry->build(&arguments) : nullptr;
    }

    // A new page of the route called `name`, for callers that hold only the name (the tiles of the
    // settings menu). Only a route without arguments is built this way: nullptr for one that needs
    // them, or for a name that is not registered.
    static QWidget *make(const QString &name);

    // Tells `page`, when it is a page of route R that stays on screen, to show its data again (what
    // the route registered for it; nothing when it registered nothing or `page` is another
    // route's).
    template<typename R>
    static void refresh(QWidget *page)
    {
        refreshNamed(QString::fromLatin1(R::name), page);
    }

    static QStringList names();
    // Empties the table (tests that register their own stand-ins).
    static void clear();

private:
    struct Entry
    {
        std::type_index arguments = std::type_index(typeid(void));
        std::function<QWidget *(const void *)> build;
        // Set for a route without arguments only.
        std::function<QWidget *()> buildByName;
        std::function<void(QWidget *)> refresh;
    };

    static void insert(const QString &name, Entry entry);
    static const Entry *find(const QString &name, std::type_index arguments);
    static void refreshNamed(const QString &name, QWidget *page);
    static bool isPageNamed(const QString &name, const QWidget *page);
    static QHash<QString, Entry> &table();
};
