#pragma once
// Fakes shared by the scan, fingerprint and NFC tests: a screen context that records its dialogs
// (and whether `modal` was set while each was open), order routes that record what they were
// asked to open, and a few turns of the event loop.

#include "BarcodeScan/barcode.h"
#include "platform/async.h"
#include "core/order_routes.h"

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <memory>

namespace scantest {

// Lets what the last step queued run: a few turns of the event loop.
inline void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class RecordingContext : public platform::ModalContext
{
public:
    bool mounted() const override { return shown; }
    void showTitleDialog(const QString &title) override { titles << title; }
    QCoro::Task<> titleDialog(QString title) override
    {
        titles << title;
        modalWhileOpen << modal;
        if (onDialog)
            co_await onDialog(title);
    }
    void showMessageBox(const QString &text) override { boxes << text; }

    bool shown = true;
    QStringList titles;
    QList<bool> modalWhileOpen;
    QStringList boxes;
    // Runs while a title dialog is "open" (tests use it to scan again meanwhile).
    std::function<QCoro::Task<>(QString)> onDialog;
};

class ClosableDialog : public DialogHandle
{
public:
    bool isOpen() const override { return open; }
    void close() override
    {
        if (!open)
            return;
        open = false;
        ++closes;
        event.set();
    }
    QCoro::Task<> closed() override { co_await event; }

    bool open = true;
    int closes = 0;
    platform::Event event;
};

class RecordingRoutes : public OrderRoutes
{
public:
    QCoro::Task<bool> identify(std::shared_ptr<platform::ScreenContext>) override
    {
        calls << QStringLiteral("identify");
        co_return identifyAnswer;
    }
    // The screens are "pushed and popped at once": a claim refused by the guard pushes nothing.
    QCoro::Task<platform::RouteEnd> openProds(std::shared_ptr<platform::ScreenContext>, platform::PushClaim claim) override
    {
        if (!claim.take())
            co_return platform::RouteEnd{};
        calls << QStringLiteral("prods");
        co_return platform::RouteEnd{platform::RouteEnd::How::Popped, {}};
    }
    QCoro::Task<> openAddProd(std::shared_ptr<platform::ScreenContext>, platform::PushClaim claim, std::function<void()> whenReturned) override
    {
        if (!claim.take())
            co_return;
        calls << QStringLiteral("addprod");
        if (whenReturned)
            whenReturned();
        co_return;
    }
    void refreshProds() override { calls << QStringLiteral("refresh"); }
    void showMessageBar(const QString &text) override { bars << text; }
    std::shared_ptr<platform::ModalContext> rootContext() override { return root; }
    std::shared_ptr<DialogHandle> openFingerprintDialog(platform::ScreenContext &, const QString &title) override
    {
        calls << QStringLiteral("fingerprint:") + title;
        lastDialog = std::make_shared<ClosableDialog>();
        return lastDialog;
    }
    QCoro::Task<> infoDialog(std::shared_ptr<platform::ScreenContext>, QString title, QString text, QString button) override
    {
        calls << QStringLiteral("info:") + title + QLatin1Char('|') + text + QLatin1Char('|') + button;
        co_return;
    }

    bool identifyAnswer = true;
    QStringList calls;
    QStringList bars;
    std::shared_ptr<platform::ModalContext> root;
    std::shared_ptr<ClosableDialog> lastDialog;
};

} // namespace scantest
