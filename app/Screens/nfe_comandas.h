#pragma once
// The NFC linking station: the operator holds one comanda card after the other to the reader,
// types the number printed on it and confirms; the tag is linked to that number on the store
// server and in the terminal's own map, and the station waits for the next tag.

#include "platform/clock.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace platform::nfc {
class NfcHandle;
}

class Nfe_comandas : public QWidget
{
    Q_OBJECT

public:
    explicit Nfe_comandas(QWidget *parent = nullptr);
    ~Nfe_comandas() override;

    QString textoStatus = QStringLiteral("Aproxime a comanda NFC");
    bool leituraAtiva = true;
    std::optional<QString> tagId;
    bool aguardandoVinculo = false;
    platform::TextController comandaController;

    // Links the tag read to the comanda number typed.
    QCoro::Task<> _vincularTag();
    void descartar();
    void encerrar();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> _continuousNfcLoop(QPointer<Nfe_comandas> self, std::shared_ptr<platform::nfc::NfcHandle> handle);
    void redraw();
    // The floating close button at the bottom right corner, over the content.
    void placeClose();
    void redMessage(const QString &text);
    void greenMessage(const QString &text);

    std::shared_ptr<platform::nfc::NfcHandle> m_handle;
    bool m_started = false;
    bool m_linking = false;
    platform::Timer m_focusTimer;

    QWidget *m_symbol;
    QLabel *m_status;
    QProgressBar *m_busy;
    QStackedWidget *m_right;
    QLabel *m_tagLabel;
    QLineEdit *m_field;
    QPushButton *m_close;
};
