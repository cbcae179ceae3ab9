#pragma once
// Tells the product grid that the list it shows was replaced or changed. Screens set the value
// and call notifyListeners() after they change ProdRepository::prodsShow.

#include "mapClass/prods.h"

#include <QObject>

class ProdsNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ProdsNotifier(SharedList<Prods> value)
        : m_value(std::move(value))
    {
    }

    const SharedList<Prods> &value() const { return m_value; }
    // Sets the value; listeners hear of it when it is another list.
    void setValue(SharedList<Prods> value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    SharedList<Prods> m_value;
};
