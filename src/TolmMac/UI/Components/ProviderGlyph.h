#pragma once

#include "TolmCore/AssistantProvider.h"

#include <QWidget>

namespace tolm {

// An assistant's logo in a square: Claude in its own colours, Codex and Zudivuv as the Codex shape in ink.
class ProviderGlyph final : public QWidget {
    Q_OBJECT

public:
    ProviderGlyph(AssistantProvider provider, double size, QWidget* parent = nullptr);

    AssistantProvider provider() const { return m_provider; }
    // Whether the picture is drawn as a tinted template.
    static bool isTemplate(AssistantProvider provider);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AssistantProvider m_provider;
    double m_size;
};

} // namespace tolm
