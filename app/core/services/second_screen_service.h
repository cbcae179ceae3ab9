#pragma once
// The customer screen, as the order screens drive it. The customer-screen work fills it in; until
// then its calls return at once.

#include <QCoroTask>

class SecondScreenService
{
public:
    SecondScreenService() = delete;

    // Puts the customer screen back on its video (no comanda being shown).
    static QCoro::Task<> showVideo();
    // Shows the open comanda's consumed items on the customer screen.
    static QCoro::Task<> showConsumidosForCurrentCmd();
};
