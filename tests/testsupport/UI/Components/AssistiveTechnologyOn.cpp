#include "testsupport/UI/Components/AssistiveTechnologyOn.h"

#include <QAccessible>
#include <QtGlobal>

#include <dlfcn.h>

namespace tolm::testing {

namespace {

// Qt's platform integration, its accessibility object and the setter of that object's active mark: exported
// by QtGui but declared only in its private headers, so they are looked up by name.
template <typename Symbol> Symbol lookUp(const char* name) {
    void* found = dlsym(RTLD_DEFAULT, name);
    if (!found) {
        qFatal("QtGui exports no %s", name);
    }
    return reinterpret_cast<Symbol>(found);
}

} // namespace

AssistiveTechnologyOn::AssistiveTechnologyOn() {
    using Accessibility = void* (*)(const void* integration);
    const auto integration = lookUp<void* const*>("_ZN22QGuiApplicationPrivate20platform_integrationE");
    const auto accessibility = lookUp<Accessibility>("_ZNK20QPlatformIntegration13accessibilityEv");
    m_platformAccessibility = accessibility(*integration);
    mark(true);
}

AssistiveTechnologyOn::~AssistiveTechnologyOn() {
    mark(false);
}

void AssistiveTechnologyOn::mark(bool active) {
    using SetActive = void (*)(void* platformAccessibility, bool active);
    lookUp<SetActive>("_ZN22QPlatformAccessibility9setActiveEb")(m_platformAccessibility, active);
    Q_ASSERT(QAccessible::isActive() == active);
}

} // namespace tolm::testing
