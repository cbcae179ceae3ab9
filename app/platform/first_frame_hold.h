#pragma once
// Holds an engine's first frame back (see engine::FirstFrame) until release() or destruction,
// whichever comes first. Without a frame to hold (a screen built outside an engine) it does
// nothing. Widget-free.

#include <engine/entry.h>

#include <utility>

namespace platform {

class FirstFrameHold
{
public:
    explicit FirstFrameHold(engine::FirstFrame *frame = nullptr)
        : m_frame(frame)
    {
        if (m_frame)
            m_frame->hold();
    }
    ~FirstFrameHold() { release(); }
    FirstFrameHold(const FirstFrameHold &) = delete;
    FirstFrameHold &operator=(const FirstFrameHold &) = delete;

    void release()
    {
        if (engine::FirstFrame *frame = std::exchange(m_frame, nullptr))
            frame->release();
    }
    bool held() const { return m_frame != nullptr; }

private:
    engine::FirstFrame *m_frame;
};

} // namespace platform
