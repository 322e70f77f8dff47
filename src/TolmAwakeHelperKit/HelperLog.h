#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tolm::HelperLog {

// The daemon's loggers, under "com.ardenfel.tolm.mac.awake": "listener" for the entry and connection
// vetting, "helper" for the hold service.
const QLoggingCategory& listener();
const QLoggingCategory& helper();

// Text that came from a client, made safe for one log line: control and format characters dropped and
// the length capped.
QString loggable(const QString& text);

} // namespace tolm::HelperLog
