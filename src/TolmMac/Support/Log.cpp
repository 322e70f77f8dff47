/*
 * Gives each logger a function-local static that is built on first use, thread-safely and without
 * a setup call, under a name by which Qt's logging rules can switch it.
 */
#include "TolmMac/Support/Log.h"

namespace tolm::Log {

const QLoggingCategory& app() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.app");
    return category;
}

const QLoggingCategory& auth() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.auth");
    return category;
}

const QLoggingCategory& connector() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.connector");
    return category;
}

const QLoggingCategory& awake() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.awake");
    return category;
}

} // namespace tolm::Log
