/*
 * Keeps a registry of every live Scale handle, added in the constructor and removed in the
 * destructor. This lets the drivers' static announce functions reach each handle of one kind. The
 * handles are copied into guarded pointers before any signal is emitted. A handler that creates or
 * destroys a handle then neither disturbs the loop nor is called through a dead pointer.
 */
#include "ball/scale.h"

#include <QPointer>

namespace {

// The handles of `kind`, guarded: a handler may make or drop one.
template<typename List>
QList<QPointer<Scale>> ofKind(const List &scales, Scale::Kind kind)
{
    QList<QPointer<Scale>> found;
    for (Scale *scale : scales) {
        if (scale->kind() == kind)
            found.append(scale);
    }
    return found;
}

} // namespace

Scale::Scale(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    live().append(this);
}

Scale::~Scale()
{
    live().removeOne(this);
}

QList<Scale *> &Scale::live()
{
    static QList<Scale *> scales;
    return scales;
}

QCoro::Task<> Scale::clearPriceAndTare()
{
    // Tare, then price, then a weight request, each awaited before the next starts.
    co_await setTare(QStringLiteral("0.000"));
    co_await setPrice(QStringLiteral("0.00"));
    co_await requestWeight();
}

template<typename Tell>
void Scale::tell(Kind kind, Tell what)
{
    for (const QPointer<Scale> &scale : ofKind(live(), kind)) {
        if (scale)
            what(*scale);
    }
}

void Scale::announceWeight(Kind kind, const QString &kg)
{
    tell(kind, [&](Scale &scale) { emit scale.weightRead(kg); });
}

void Scale::announceTare(Kind kind, qint64 grams)
{
    tell(kind, [&](Scale &scale) {
        // The counter rises before the signal, so a handler already sees the new count.
        ++scale.m_tareChanges;
        emit scale.tareChanged(grams);
    });
}

void Scale::announceConnection(Kind kind, bool connected)
{
    tell(kind, [&](Scale &scale) {
        ++scale.m_connectionChanges;
        emit scale.connectionChanged(connected);
    });
}
