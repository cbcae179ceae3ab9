#pragma once
// One scale, whatever its kind: the serial and Bluetooth scales (byte streams) and the Bizerba
// scale (the host's OPOS driver over the "bizerba" channel). A weighing consumer asks it for
// price, tare and weights and hears what it reads; it does not care which driver is behind.
//
// The drivers keep their state process-wide, as the weighing screens and the start-up reach them
// by class (SerialBall::peso, BizerbaBall::connected...). The objects are the handles the app
// context owns (ball/scales.h): each driver tells every live handle of its kind what happened.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class Scale : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scale)

public:
    enum class Kind { bizerba, bluetooth, serial };

    ~Scale() override;

    Kind kind() const { return m_kind; }
    // The link to the scale is up.
    virtual bool isConnected() const = 0;
    // The driver's one-slot last-weight text (kg, three decimals); a consumer takes it and sets
    // it back to "".
    virtual QString &mailbox() const = 0;
    // The tare on the scale, in grams; none when not known since the last connect.
    virtual std::optional<qint64> tareGrams() const = 0;

    // The unit price per kg ("55.90"), the tare in kg ("0.040" or "0,040"), a weight request.
    // The Bizerba scale answers through the host, so these are tasks; those of a stream scale
    // finish at once (its price and tare frames leave a second later, on its own timers).
    virtual QCoro::Task<> setPrice(QString price) = 0;
    virtual QCoro::Task<> setTare(QString tare) = 0;
    virtual QCoro::Task<> requestWeight() = 0;
    // Price and tare back to zero, as leaving a weighing does.
    virtual QCoro::Task<> clearPriceAndTare();
    // `address` is the port name or the device address; the Bizerba scale needs none.
    virtual QCoro::Task<bool> connectScale(QString address) = 0;
    virtual QCoro::Task<> disconnectScale() = 0;

    // Times the link went up or down, and the tare on the scale changed, since this handle was
    // made: a weigher compares them between two looks to know its weight may be stale.
    int connectionChanges() const { return m_connectionChanges; }
    int tareChanges() const { return m_tareChanges; }

signals:
    // A weight arrived in the mailbox.
    void weightRead(const QString &kg);
    // A different tare reached the scale.
    void tareChanged(qint64 grams);
    void connectionChanged(bool connected);

protected:
    explicit Scale(Kind kind, QObject *parent = nullptr);

    // For the drivers' process-wide code: tells every live handle of `kind`.
    static void announceWeight(Kind kind, const QString &kg);
    static void announceTare(Kind kind, qint64 grams);
    static void announceConnection(Kind kind, bool connected);

private:
    static QList<Scale *> &live();
    template<typename Tell>
    static void tell(Kind kind, Tell what);

    const Kind m_kind;
    int m_connectionChanges = 0;
    int m_tareChanges = 0;
};
