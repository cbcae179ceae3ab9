#pragma once
// The order being taken, as the screens, the keypad and the barcode and NFC readers read it: the
// comanda open now, its table and item count, the product chosen, the keypad's entry fields and
// the flags that tell the keypad where to type.
//
// Each field reads like a plain value (`if (LocalCmd::cmdAberta)`, `LocalCmd::numComanda > 0`)
// and has a notifier for views that show it:
//   connect(LocalCmd::numComanda.notifier(), &ValueSignals::changed, this, &Header::refresh);
// None can be assigned: every change is one of OrderState's named operations (core/order_state.h),
// the one owner of these fields. They read the current OrderState.

#include "core/order_state.h"

// A read-only view of one field of the current order state.
template<typename T>
class OrderField
{
public:
    using Getter = const Observable<T> &(OrderState::*)() const;
    constexpr explicit OrderField(Getter getter) : m_getter(getter) {}
    OrderField(const OrderField &) = delete;
    OrderField &operator=(const OrderField &) = delete;

    const Observable<T> &observable() const { return (OrderState::current().*m_getter)(); }
    const T &get() const { return observable().get(); }
    operator const T &() const { return get(); }
    decltype(auto) operator->() const { return observable().operator->(); }
    decltype(auto) operator*() const requires requires(const T &value) { *value; } { return *get(); }
    const ValueSignals *notifier() const { return observable().notifier(); }

private:
    Getter m_getter;
};

class LocalCmd
{
public:
    // Entry fields of the keypad and of the products screen's table panel; read-only here (the
    // keypad types through OrderState::type).
    static const platform::TextController &cmdController() { return OrderState::current().cmdController(); }
    static const platform::TextController &mesaController() { return OrderState::current().mesaController(); }
    static const platform::TextController &prodController() { return OrderState::current().prodController(); }
    static const platform::TextController &peopleController() { return OrderState::current().peopleController(); }
    static const platform::TextController &mesaKeyController() { return OrderState::current().mesaKeyController(); }

    // The product chosen for the add-product screen; a blank record until one is chosen.
    static inline const OrderField<std::shared_ptr<const Prods>> prodSelected{&OrderState::prodSelected};

    static inline const OrderField<qint64> numComanda{&OrderState::numComanda}; // 0 = no comanda open
    static inline const OrderField<int> mesa{&OrderState::mesa};                // 0 = no table
    static inline const OrderField<qint64> qtdeItens{&OrderState::qtdeItens};
    static inline const OrderField<QString> documento{&OrderState::documento};       // the open comanda's document id
    static inline const OrderField<QString> qtdeEtiqueta{&OrderState::qtdeEtiqueta}; // a scale label's quantity; "" = none

    static inline const OrderField<bool> cmdAberta{&OrderState::cmdAberta};           // the keypad types product codes
    static inline const OrderField<bool> addProdAberto{&OrderState::addProdAberto};   // the keypad types the quantity
    static inline const OrderField<bool> campoMesa{&OrderState::campoMesa};           // the table field receives the keypad
    static inline const OrderField<bool> campoPessoas{&OrderState::campoPessoas};     // the people field receives the keypad
    static inline const OrderField<bool> loginCancelado{&OrderState::loginCancelado}; // the identification was cancelled

private:
    LocalCmd() = delete;
};
