#pragma once
// The employee identified on this terminal. Every item added to a comanda carries the code and the
// status bar shows the label. Nothing clears it: a new identification replaces it.

#include <QObject>
#include <QString>

// Holds a count that grows by one at each identification; the status bar redraws on `changed`.
class FuncChangeNotifier : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FuncChangeNotifier)

public:
    FuncChangeNotifier() = default;
    int value() const { return m_value; }
    void increment();

signals:
    void changed(int value);

private:
    int m_value = 0;
};

class FuncInfo
{
public:
    FuncInfo() = delete;

    // The identified employee's code; 0 = nobody.
    static inline int codFunc = 0;
    // Code as typed or as the server gave it, "-", the name (no blanks around the "-").
    static inline QString nomeFunc = QStringLiteral("N/A");

    static FuncChangeNotifier &changeNotifier();

    // Sets both fields, then tells the listeners.
    static void update(int code, const QString &label);
};
