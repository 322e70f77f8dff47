/*
 * Lays out the rail and keeps its buttons in step with the shell model. A click only asks the
 * model for a page; the selection changes when the model's signal comes back through followPage(),
 * so changes made elsewhere show here too. Badges and the update arrow follow their own signals in
 * the same way.
 */
#include "TolmMac/UI/Shell/IconRail.h"

#include "TolmMac/UI/Shell/ProfileRailButton.h"
#include "TolmMac/UI/Shell/RailButton.h"
#include "TolmMac/UI/Shell/ShellModel.h"
#include "TolmMac/UI/Shell/UpdateButton.h"

#include <QVBoxLayout>

namespace tolm {

IconRail::IconRail(ShellModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("iconRail"));
    setAccessibleName(QStringLiteral("Pages"));
    // This is the class's constant of 64, which hides QWidget::width().
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 46, 0, 14);
    layout->setSpacing(6);
    // The order here is the order on the rail and in m_buttons. followBadges() relies on the
    // sessions and lid-closed entries being in the list.
    const QList<std::pair<AppPage, QString>> pages = {
        {AppPage::home, homeLabel()},
        {AppPage::sessions, QStringLiteral("Sessions")},
        {AppPage::projects, QStringLiteral("Projects")},
        {AppPage::awake, QStringLiteral("Lid-closed mode")},
    };
    for (const auto& [page, label] : pages) {
        auto* button = new RailButton(page, label, this);
        // The button does not select itself here; followPage() does that once the model has
        // changed.
        connect(button, &RailButton::chosen, &model, &ShellModel::setPage);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append(button);
    }
    // The stretch takes the spare height and so pushes the arrow and the picture to the foot.
    layout->addStretch(1);
    // Made after the page buttons, so that Tab follows the rail from top to bottom. The arrow keeps 8 points
    // below it only while it shows.
    auto* updateBox = new QWidget(this);
    auto* updateLayout = new QVBoxLayout(updateBox);
    updateLayout->setContentsMargins(0, 0, 0, 8);
    m_update = new UpdateButton(updateBox);
    updateLayout->addWidget(m_update, 0, Qt::AlignHCenter);
    layout->addWidget(updateBox, 0, Qt::AlignHCenter);
    m_profile = new ProfileRailButton(model, this);
    layout->addWidget(m_profile, 0, Qt::AlignHCenter);
    connect(m_update, &QAbstractButton::clicked, &model, &ShellModel::openDownloadPage);

    connect(&model, &ShellModel::pageChanged, this, &IconRail::followPage);
    connect(&model, &ShellModel::pendingDecisionsChanged, this, &IconRail::followBadges);
    connect(&model, &ShellModel::awakeChanged, this, &IconRail::followBadges);
    // The box is hidden rather than the arrow alone, so its bottom margin goes too.
    connect(&model, &ShellModel::updateChanged, this,
            [this, updateBox] { updateBox->setVisible(m_model.updateOffered()); });
    // The signals report only later changes, so the present state is applied by hand once all the
    // buttons exist.
    updateBox->setVisible(model.updateOffered());
    followPage();
    followBadges();
}

RailButton* IconRail::button(AppPage page) const {
    for (RailButton* button : m_buttons) {
        if (button->page() == page) {
            return button;
        }
    }
    // Pages without a button in the list, such as the profile or settings, give null.
    return nullptr;
}

void IconRail::followPage() {
    const AppPage page = m_model.page();
    for (RailButton* button : m_buttons) {
        // On the settings page nothing matches, so no button stays selected.
        button->setSelected(button->page() == page);
    }
    m_profile->setSelected(page == AppPage::profile);
}

void IconRail::followBadges() {
    // Used without a null check, because the constructor makes a button for both pages.
    button(AppPage::sessions)->setBadge(m_model.pendingDecisionCount());
    button(AppPage::awake)->setActive(m_model.awakeHolding());
}

} // namespace tolm
