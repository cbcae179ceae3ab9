#pragma once
// A process-wide list that screens can watch. It holds an immutable snapshot that is swapped
// whole: a reader that keeps a snapshot keeps a list nobody changes under it, and every swap
// emits `changed` once, so a model over the list resets once per load, never once per row.
//
// Reading keeps the syntax of a shared pointer to the rows: `list->size()`, `(*list)[i]`,
// `for (const auto &row : *list)`. Writing goes through replace(), used by the repositories and
// by the few screens that reorder or empty a list.

#include <QObject>
#include <memory>
#include <utility>
#include <vector>

// The signal of every snapshot list; a class of its own because templates cannot declare signals.
class SnapshotSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnapshotSignals)

public:
    using QObject::QObject;

signals:
    // The list now shows another snapshot.
    void changed();
};

// The reading side, shared by the lists that own their snapshot and by those that show another.
template<typename Rows>
class SnapshotView : public SnapshotSignals
{
public:
    using Snapshot = std::shared_ptr<const Rows>;

    Snapshot snapshot() const { return m_followed ? m_followed->snapshot() : m_rows; }
    const Rows *operator->() const { return m_followed ? m_followed->operator->() : m_rows.get(); }
    const Rows &operator*() const { return *operator->(); }

    // Whether this list shows `other` itself (not a copy of its rows).
    bool follows(const SnapshotView &other) const { return m_followed == &other || (m_followed && m_followed->follows(other)); }

protected:
    SnapshotView()
        : m_rows(std::make_shared<const Rows>())
    {
    }

    // Swaps this list's own snapshot, stops following any other, and says so once.
    void swapOwn(Snapshot rows)
    {
        if (!rows)
            rows = std::make_shared<const Rows>();
        if (m_followed)
            unfollow();
        m_rows = std::move(rows);
        emit changed();
    }

    void followOther(const SnapshotView &other)
    {
        if (&other == this || other.follows(*this) || m_followed == &other)
            return;
        const Snapshot before = snapshot();
        if (m_followed)
            unfollow();
        m_followed = &other;
        m_forward = QObject::connect(&other, &SnapshotSignals::changed, this, &SnapshotSignals::changed);
        // The own rows are no longer shown; drop them rather than keep them alive.
        m_rows = std::make_shared<const Rows>();
        if (snapshot() != before)
            emit changed();
    }

    const SnapshotView *followed() const { return m_followed; }

private:
    void unfollow()
    {
        QObject::disconnect(m_forward);
        m_followed = nullptr;
    }

    Snapshot m_rows;
    const SnapshotView *m_followed = nullptr;
    QMetaObject::Connection m_forward;
};

// A list that owns its snapshot.
template<typename Rows>
class SnapshotList : public SnapshotView<Rows>
{
public:
    using typename SnapshotView<Rows>::Snapshot;

    SnapshotList() = default;

    void replace(Snapshot rows) { this->swapOwn(std::move(rows)); }
    void replace(Rows rows) { this->swapOwn(std::make_shared<const Rows>(std::move(rows))); }
    void clear() { replace(Snapshot()); }
};

// A list that shows either another list itself (and follows its swaps) or rows of its own, such
// as a filtered selection of the other. Assignment re-points it, as a shared list reference would:
//   shown = all;                       // shows `all` itself from now on
//   shown = std::make_shared<...>(r);  // shows rows of its own
template<typename Rows>
class ShownSnapshotList : public SnapshotView<Rows>
{
public:
    using typename SnapshotView<Rows>::Snapshot;

    ShownSnapshotList() = default;

    void follow(SnapshotList<Rows> &list)
    {
        m_target = &list;
        this->followOther(list);
    }
    void show(Snapshot rows)
    {
        m_target = nullptr;
        this->swapOwn(std::move(rows));
    }
    void show(Rows rows) { show(std::make_shared<const Rows>(std::move(rows))); }

    ShownSnapshotList &operator=(SnapshotList<Rows> &list)
    {
        follow(list);
        return *this;
    }
    ShownSnapshotList &operator=(Snapshot rows)
    {
        show(std::move(rows));
        return *this;
    }

    // Puts `rows` into whatever list this one refers to: the followed list itself, or its own.
    void refill(Snapshot rows)
    {
        if (m_target && this->followed() == m_target)
            m_target->replace(std::move(rows));
        else
            show(std::move(rows));
    }

    // The shown rows.
    Snapshot value() const { return this->snapshot(); }

private:
    SnapshotList<Rows> *m_target = nullptr;
};

// The lists of server records.
template<typename Record>
using RecordRows = std::vector<std::shared_ptr<const Record>>;
template<typename Record>
using RecordSnapshot = std::shared_ptr<const RecordRows<Record>>;
template<typename Record>
using StoreList = SnapshotList<RecordRows<Record>>;
template<typename Record>
using ShownList = ShownSnapshotList<RecordRows<Record>>;
