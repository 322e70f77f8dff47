#pragma once

#include <QWidget>

namespace tolm {

class GetStartedButton;

// The first screen: what the application offers, and the way in.
class WelcomeStep final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeStep(QWidget* parent = nullptr);

    GetStartedButton* startButton() const { return m_start; }

Q_SIGNALS:
    void started();

private:
    GetStartedButton* m_start;
};

} // namespace tolm
