/*
 * Writes diagnostic lines to stdout as UTF-8 and flushes after each one. It also appends every
 * line to each live ConsoleCapture, which are linked as a stack through m_previous.
 */
#include "platform/console.h"

#include <cstdio>

namespace platform {

namespace {
ConsoleCapture *g_capture = nullptr;
}

void console(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Nested captures each receive the line, from the newest to the oldest.
    for (ConsoleCapture *capture = g_capture; capture; capture = capture->m_previous)
        capture->m_lines.append(line);
}

ConsoleCapture::ConsoleCapture()
    : m_previous(g_capture)
{
    g_capture = this;
}

ConsoleCapture::~ConsoleCapture()
{
    g_capture = m_previous;
}

bool ConsoleCapture::anyContains(const QString &fragment) const
{
    for (const auto &line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

} // namespace platform
