#pragma once

#include "TolmCore/AssistantProvider.h"

#include <QRectF>

class QPainter;

namespace tolm::ProviderPicture {

// Draws an assistant's logo fitted into rect, as the provider glyph does, for rows painted by a delegate.
void paint(QPainter& painter, AssistantProvider provider, const QRectF& rect);

} // namespace tolm::ProviderPicture
