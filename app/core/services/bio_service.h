#pragma once
// Fingerprint identification over the device-services channel: a Control ID iDBio reader when
// one is present (it keeps the templates and matches on its own), else a Nitgen reader, whose
// search memory is loaded from the cache of templates before a capture whenever the cache
// changed. The object holds the channel it talks through; callers make one per use.
//
// Templates and passwords never go to the console.

#include "core/services/pos_printer_channel.h"
#include "platform/context.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class BioService
{
public:
    // Over the process's installed channel, or the one given. Without one every reader call fails
    // as not implemented.
    explicit BioService(std::shared_ptr<PosPrinterChannel> channel = PosPrinterChannel::current());

    // Runs one identification with its capture dialog over `context`; completes when that dialog
    // closes, however it closes. Then codFun holds the employee's code ("-1" not recognised, ""
    // no result) and senha that employee's password. An answer that arrives after the dialog was
    // dismissed is ignored.
    QCoro::Task<> getUser(platform::ScreenContext &context);

    // The recognised employee code, "-1" when nobody was recognised.
    QCoro::Task<QString> captureAvailableReader();
    // Caches the template and stores it in the reader that is present.
    QCoro::Task<> addDigitalAvailableReader(qint64 codFun, QString fingerprintTemplate);

    QCoro::Task<bool> isIDBioConnected();
    QCoro::Task<QString> captureIDBio();
    QCoro::Task<bool> addDigitalIDBio(qint64 codFun, QString fingerprintTemplate);
    QCoro::Task<QString> capture();
    QCoro::Task<bool> addDigital(qint64 codFun, QString fingerprintTemplate);
    QCoro::Task<> loadNitgenCachedTemplates();
    static void cacheDigital(qint64 codFun, const QString &fingerprintTemplate);

    // The templates received from the server, in the order they first came; a newer template of
    // the same employee takes the older one's place.
    static inline std::vector<std::pair<qint64, QString>> _digitalTemplates;
    // The cached templates are loaded in the Nitgen reader.
    static inline bool templatesLoaded = false;

    static inline QString codFun;
    static inline QString senha;
    // Hands the password found over once and empties it, so it does not outlive its use.
    static QString takeSenha() { return std::exchange(senha, QString()); }

    // Back to the start: no templates, nothing identified. For tests.
    static void reset();

private:
    std::shared_ptr<PosPrinterChannel> channel() const;
    static QCoro::Task<> captureLater(BioService self, std::shared_ptr<class DialogWatch> watch);

    std::shared_ptr<PosPrinterChannel> m_channel;
};
