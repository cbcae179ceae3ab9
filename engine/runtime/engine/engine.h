#pragma once
// One running instance of the application: its library, its entry point and its byte channels.

#include <engine/entry.h>
#include <engine/project.h>

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace engine {

class InProcessMessenger;

class Engine
{
public:
    explicit Engine(const Project &project);
    ~Engine();
    Q_DISABLE_COPY_MOVE(Engine)

    // Loads the application library (once per process: a later engine reuses it) and calls the
    // project's entry point with the view to fill. False, with errorString(), when the library
    // or the entry point is missing or the entry point reports failure.
    bool run(QWidget *view);
    QString errorString() const { return m_error; }

    const Project &project() const { return m_project; }
    BinaryMessenger *hostMessenger() const;
    BinaryMessenger *appMessenger() const;

    // Called once, from the event loop, when the view's first frame is due (see FirstFrame); on
    // the next turn when it is due already. Callbacks still waiting go with the engine.
    void setNextFrameCallback(std::function<void()> callback);
    bool firstFrameDue() const;

private:
    class FrameGate : public FirstFrame
    {
    public:
        void hold() override;
        void release() override;
        void entryReturned();
        bool due() const { return m_entryReturned && m_holds == 0; }
        void whenDue(std::function<void()> callback);

    private:
        void fireIfDue();

        QObject m_calls; // queued callbacks go with it
        int m_holds = 0;
        bool m_entryReturned = false;
        std::vector<std::function<void()>> m_callbacks;
    };

    Project m_project;
    std::unique_ptr<InProcessMessenger> m_messenger;
    FrameGate m_firstFrame;
    EntryContext m_context;
    QString m_error;
};

} // namespace engine
