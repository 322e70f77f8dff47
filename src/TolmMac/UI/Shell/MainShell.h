#pragma once

#include "TolmMac/App/AppPage.h"
#include "TolmMac/App/Notice.h"
#include "TolmMac/UI/Components/NoticeToast.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tolm {

class IconRail;
class PagePanel;
class ShellModel;
class ShellPages;
class TimerFactory;

// The main window once someone is signed in: the icon rail at the left and the current page on its
// rounded panel, with the model's notice as a toast at the panel's foot. The page view is made afresh on
// every change of page.
class MainShell final : public QWidget {
    Q_OBJECT

public:
    MainShell(ShellModel& model, ShellPages& pages, TimerFactory& timers, QWidget* parent = nullptr);

    IconRail* rail() const { return m_rail; }
    PagePanel* panel() const { return m_panel; }
    QWidget* currentPage() const;
    AppPage shownPage() const { return m_shownPage; }
    // The toast while a notice is shown; nothing otherwise.
    NoticeToast* toast() const { return m_toast.data(); }
    // What the toast shows of a notice.
    static ToastNotice toastNotice(const Notice& notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage();
    void followNotice();
    void placeToast();
    void animateToast(bool entering);

    ShellModel& m_model;
    ShellPages& m_pages;
    TimerFactory& m_timers;
    IconRail* m_rail;
    QWidget* m_area;
    PagePanel* m_panel;
    AppPage m_shownPage = AppPage::home;
    QPointer<NoticeToast> m_toast;
    // The toast of a notice just removed, on its way out.
    QPointer<NoticeToast> m_leaving;
    // 0 while the toast is out of sight below the panel, 1 when in place.
    double m_toastShown = 1;
    QVariantAnimation* m_toastMotion;
};

} // namespace tolm
