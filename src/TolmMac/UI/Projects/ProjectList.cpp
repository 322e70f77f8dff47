/*
 * Shows folders and section titles as a column of real widgets that mirrors a list model row for
 * row. New projects go only to the model; its insert, remove, move and change signals then drive
 * the edits to the widgets. The widget list and the layout are both addressed by model row, so
 * each handler has to update the two together. A click or an arrow key only announces the chosen
 * path: the highlight changes when the owner passes that path back through setProjects.
 */
#include "TolmMac/UI/Projects/ProjectList.h"

#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Projects/ProjectListRow.h"

#include <QVBoxLayout>

namespace tolm {

namespace {

// Used both when a header is made and when its entry changes, since a section can become the first
// one or stop being it. A later section gets 14 above it to part it from the rows before; the
// first needs only 2.
void placeSection(ThemedLabel* header, const ProjectListEntry& entry) {
    header->setText(entry.title);
    header->setContentsMargins(10, entry.firstSection ? 2 : 14, 10, 4);
}

} // namespace

ProjectList::ProjectList(QString home, QWidget* parent)
    : QScrollArea(parent)
    , m_home(std::move(home))
    , m_model(this) {
    setObjectName(QStringLiteral("projects.list"));
    setAccessibleName(QStringLiteral("Folders"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(this);
    auto* rows = new QWidget;
    m_layout = new QVBoxLayout(rows);
    m_layout->setContentsMargins(12, 0, 12, 8);
    m_layout->setSpacing(2);
    // Rows are inserted ahead of this stretch, so it stays last, takes the spare height and keeps
    // a short list at the top. It has no entry in m_widgets.
    m_layout->addStretch(1);
    setWidget(rows);
    // Set after setWidget, which turns the fill on: the panel behind shows through in either appearance.
    rows->setAutoFillBackground(false);

    // These connections must exist before the first setProjects, because the widgets are built
    // only from the model's signals.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertRows(first, last); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeRows(first, last); });
    connect(&m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                moveRows(first, last, destination);
            });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    updateRow(row);
                }
            });
}

void ProjectList::setProjects(const QList<ProjectSummary>& shown, const QString& selectedPath) {
    m_model.setProjects(shown, selectedPath);
}

// Builds the widget for one entry without placing it; the caller puts it into m_widgets and the
// layout. It is a child of the scrolled widget from the start, so that widget owns it.
QWidget* ProjectList::makeWidget(const ProjectListEntry& entry) {
    QWidget* rows = widget();
    if (entry.kind == ProjectListEntry::Kind::section) {
        auto* header = new ThemedLabel(entry.title, 11.5, Theme::Name::secondary, QFont::DemiBold, rows);
        header->setObjectName(QStringLiteral("projects.section"));
        placeSection(header, entry);
        return header;
    }
    auto* row = new ProjectListRow(entry.project, m_home, rows);
    row->setSelected(entry.selected);
    // The path is captured by value, so the signal carries a string of its own and not a reference
    // into the model's entry, which may be gone by the time of the click.
    connect(row, &QAbstractButton::clicked, this, [this, path = entry.project.path] { Q_EMIT chosen(path); });
    connect(row, &ProjectListRow::stepped, this, [this, row](int direction) { step(row, direction); });
    return row;
}

void ProjectList::insertRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QWidget* made = makeWidget(*m_model.rowAt(row));
        m_widgets.insert(row, made);
        m_layout->insertWidget(row, made);
        stackInPlace(row);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        made->show();
    }
    chainFocus();
}

// Goes from the last row down so that the rows still to be removed keep their indexes. Each widget
// leaves m_widgets at once, so rowFor and step cannot find one that is waiting to be deleted.
void ProjectList::removeRows(int first, int last) {
    // A row may be the sender of the click that got here, so it goes once control is back in the loop.
    for (int row = last; row >= first; --row) {
        QWidget* removed = m_widgets.takeAt(row);
        m_layout->removeWidget(removed);
        removed->hide();
        removed->deleteLater();
    }
}

void ProjectList::moveRows(int first, int last, int destination) {
    const int count = last - first + 1;
    const QList<QWidget*> moving = m_widgets.mid(first, count);
    m_widgets.remove(first, count);
    // The model gives the destination as a row number from before the move, so a move downwards
    // has to subtract the rows taken out above it. Moving row 1 to destination 4 gives 4 - 1 = 3,
    // which turns A B C D into A C D B. A move upwards uses the number as it is.
    const int to = destination > first ? destination - count : destination;
    for (int offset = 0; offset < count; ++offset) {
        QWidget* moved = moving.at(offset);
        m_widgets.insert(to + offset, moved);
        m_layout->removeWidget(moved);
        m_layout->insertWidget(to + offset, moved);
        stackInPlace(to + offset);
    }
    chainFocus();
}

// The entry's kind decides the cast, so it must agree with what makeWidget built for this row. The
// model's keys start with "section:" or "project:", which keeps a key from changing kind.
void ProjectList::updateRow(int row) {
    const ProjectListEntry& entry = *m_model.rowAt(row);
    if (entry.kind == ProjectListEntry::Kind::section) {
        placeSection(static_cast<ThemedLabel*>(m_widgets.at(row)), entry);
        return;
    }
    auto* current = static_cast<ProjectListRow*>(m_widgets.at(row));
    // With equal projects only the selection can differ, so the widget stays and keeps its focus
    // and hover.
    if (current->project() == entry.project) {
        current->setSelected(entry.selected);
        return;
    }
    // The folder's counts decide the row's shape, so a folder whose sessions changed gets a row of its own.
    QWidget* replacement = makeWidget(entry);
    m_widgets[row] = replacement;
    // replaceWidget hands back the old layout item, which the caller must delete; deleting it
    // leaves the old widget alive for the steps below.
    delete m_layout->replaceWidget(current, replacement);
    stackInPlace(row);
    chainFocus();
    replacement->show();
    // Focus is handed over before the old row is hidden, because Qt moves focus elsewhere by
    // itself when a focused widget hides.
    if (current->hasFocus()) {
        replacement->setFocus();
    }
    current->hide();
    current->deleteLater();
}

// Screen readers list the children in their order, so a row placed later still comes where it shows.
void ProjectList::stackInPlace(int row) {
    // The last row has no row after it to be stacked under. A newly made last row needs no call,
    // since a new child starts on top of its siblings.
    if (row + 1 < m_widgets.size()) {
        m_widgets.at(row)->stackUnder(m_widgets.at(row + 1));
    }
}

// Links the whole chain again from the scroll area on, in row order, as each call places a widget
// right after the one before it. Widgets that take no focus are passed over.
void ProjectList::chainFocus() {
    QWidget* previous = this;
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (widget->focusPolicy() != Qt::NoFocus) {
            setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

// Section headers fail the cast and are skipped. The result is null when no row has the path, for
// instance after a filter dropped it.
ProjectListRow* ProjectList::rowFor(const QString& path) const {
    for (QWidget* widget : m_widgets) {
        auto* row = qobject_cast<ProjectListRow*>(widget);
        if (row != nullptr && row->project().path == path) {
            return row;
        }
    }
    return nullptr;
}

void ProjectList::step(ProjectListRow* from, int direction) {
    // Only folder rows are counted, so a step from the last running folder goes over the header to
    // the first of the others.
    QList<ProjectListRow*> rows;
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (auto* row = qobject_cast<ProjectListRow*>(widget)) {
            rows.append(row);
        }
    }
    const qsizetype index = rows.indexOf(from);
    const qsizetype target = index + direction;
    // Stepping up from the first row or down from the last does nothing; the list does not wrap
    // round.
    if (index < 0 || target < 0 || target >= rows.size()) {
        return;
    }
    // The path is copied and the row looked up again after the signal, because a receiver may call
    // setProjects at once and the widget found before may then have been replaced.
    const QString path = rows.at(target)->project().path;
    Q_EMIT chosen(path);
    if (ProjectListRow* row = rowFor(path)) {
        row->setFocus(Qt::TabFocusReason);
        ensureWidgetVisible(row);
    }
}

} // namespace tolm
