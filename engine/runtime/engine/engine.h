#pragma once
// One running instance of the application: its library, its entry point and its byte channels.

#include <engine/entry.h>
#include <engine/project.h>

#include <QString>
#include <QtGlobal>
#include <memory>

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

private:
    Project m_project;
    std::unique_ptr<InProcessMessenger> m_messenger;
    EntryContext m_context;
    QString m_error;
};

} // namespace engine
