#pragma once

#include <QLoggingCategory>

namespace tolm::Log {

// The application's loggers, under "com.ardenfel.tolm.mac". Messages are short lower-case phrases.
const QLoggingCategory& app();
const QLoggingCategory& auth();
const QLoggingCategory& connector();
const QLoggingCategory& awake();

} // namespace tolm::Log
