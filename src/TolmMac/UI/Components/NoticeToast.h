#pragma once

#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ToastNotice.h"

#include <QWidget>

#include <memory>

namespace tolm {

class LineLimitedLabel;
class SymbolView;
class Timer;
class TimerFactory;

// The capsule that shows a notice at the bottom of the window. Six seconds after it is shown (or after the
// notice it shows is replaced by one with another id) it asks to be dismissed, unless it was hidden first;
// its close button asks at once. The shell places it and animates it.
class NoticeToast final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString symbol;
        Theme::Name color;
    };
    static Look look(ToastNotice::Tone tone);

    static constexpr int maximumWidth = 560;
    static constexpr qint64 dismissDelayMilliseconds = 6000;

    NoticeToast(const ToastNotice& notice, TimerFactory& timers, QWidget* parent = nullptr);
    ~NoticeToast() override;

    const ToastNotice& notice() const { return m_notice; }
    void setNotice(const ToastNotice& notice);
    bool isWaiting() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startWait();
    void applyNotice();

    ToastNotice m_notice;
    TimerFactory& m_timers;
    std::unique_ptr<Timer> m_wait;
    SymbolView* m_symbol;
    LineLimitedLabel* m_text;
};

} // namespace tolm
