#pragma once
// The terminal's diagnostics: plain console lines. Tests capture them to check the exact words.

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

void console(const QString &line);

// While a capture lives, every console line is also appended to it.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    bool anyContains(const QString &fragment) const;
    void clear() { m_lines.clear(); }

private:
    friend void console(const QString &line);
    QStringList m_lines;
    ConsoleCapture *m_previous;
};

} // namespace platform
