#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace tolm::testing {

// The descendant of `parent` of type T named `name`. A widget that is not there (renamed, of another type or
// never built) fails the running test with its name and type, which GoogleTest reports, instead of crashing
// the whole test program on a null pointer.
template <typename T = QWidget> T* requireChild(const QObject* parent, const QString& name = QString()) {
    T* child = parent ? parent->findChild<T*>(name) : nullptr;
    if (!child) {
        const QString parentName =
            parent ? QString::fromLatin1(parent->metaObject()->className()) : "nothing";
        throw std::logic_error(
            QStringLiteral("no %1 named \"%2\" under %3")
                .arg(QString::fromLatin1(T::staticMetaObject.className()), name, parentName)
                .toStdString());
    }
    return child;
}

// The same under the object a smart pointer holds.
template <typename T = QWidget, typename Pointer>
requires requires(const Pointer& parent) {
    parent.get();
}
T* requireChild(const Pointer& parent, const QString& name = QString()) {
    return requireChild<T>(static_cast<const QObject*>(parent.get()), name);
}

} // namespace tolm::testing
