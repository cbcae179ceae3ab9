#pragma once
// The device-services channel of POS terminals ("pos_printer"): built-in and USB receipt
// printers and fingerprint readers, offered by a native plug-in. Replies are read leniently: a
// missing map or "id" reads as "-1", a missing boolean as false. An error answer throws
// platform::ChannelError, a platform without the plug-in platform::NotImplementedError.
//
// The entry point makes the process's channel over the engine's messenger and installs it; until
// then (and in a process without an engine) every call fails as not implemented.

#include <engine/methodchannel.h>

#include <QCoroTask>
#include <QString>
#include <memory>

class PosPrinterChannel
{
public:
    static inline const QString kName = QStringLiteral("pos_printer");

    explicit PosPrinterChannel(std::shared_ptr<engine::MethodChannel> channel);
    Q_DISABLE_COPY_MOVE(PosPrinterChannel)

    static void install(std::shared_ptr<PosPrinterChannel> channel);
    // The installed channel, or none.
    static std::shared_ptr<PosPrinterChannel> current();

    // The answer as sent: callers read the listing themselves.
    QCoro::Task<engine::Value> listarImpressorasDisponiveis();
    // Completion means printed.
    QCoro::Task<> imprimirViaICOD(QString texto);
    QCoro::Task<> imprimirComandaInterna(engine::ValueList linhas);

    QCoro::Task<bool> idbioIsConnected();
    // The recognised employee code, "-1" when nobody was recognised.
    QCoro::Task<QString> idbioCapture();
    QCoro::Task<bool> idbioInsertBio(qint64 id, QString digital);
    QCoro::Task<QString> biometriaCapture();
    QCoro::Task<bool> biometriaInsertBio(qint64 id, QString digital);

private:
    QCoro::Task<engine::Value> call(QString method, engine::Value arguments = {});
    QCoro::Task<QString> capture(QString method);
    QCoro::Task<bool> yesNo(QString method, engine::Value arguments = {});

    std::shared_ptr<engine::MethodChannel> m_channel;
};
