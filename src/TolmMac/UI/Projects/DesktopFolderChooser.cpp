/*
 * Asks the desktop portal over the session bus for folders and falls back to Qt's dialog when the
 * portal cannot serve. The portal path runs in two parts: a short blocking call that opens the
 * chooser and returns a request handle, then a local event loop that waits for the Response signal
 * on that handle. The optional result keeps "no usable portal" apart from "cancelled", and only
 * the first leads to the fallback.
 */
#include "TolmMac/UI/Projects/DesktopFolderChooser.h"

#include <QAbstractItemView>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWidget>

namespace tolm {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Limits the two blocking calls only. The user's choosing is not under this limit, because it is
// awaited in the event loop.
constexpr int portalCallTimeoutMilliseconds = 3000;
// Choosing folders came with version 3 of the chooser.
constexpr uint folderChoosingVersion = 3;

// D-Bus variants reach Qt as QDBusVariant, possibly nested, so they are peeled until a plain value
// remains. A value that is not wrapped comes back unchanged.
QVariant unwrap(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// Returns 0 when the property cannot be read. That lies below folderChoosingVersion, so a missing
// or silent portal is handled just like one that is too old.
uint chooserVersion(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << chooserInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return 0;
    }
    return unwrap(reply.arguments().first()).toUInt();
}

// The portal expects the window as "x11:" and the id in hexadecimal, so id 255 becomes "x11:ff".
// On other platforms, or with no parent, the empty string means that no parent window is named.
QString parentWindow(QWidget* parent) {
    if (parent != nullptr && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        return QStringLiteral("x11:%1").arg(parent->window()->winId(), 0, 16);
    }
    return {};
}

// Receives the portal's one answer to a request.
class PortalResponse final : public QObject {
    Q_OBJECT

public:
    QEventLoop loop;
    // Starts as a non-zero code, which chooseWithPortal treats as nothing chosen; only an answer
    // of 0 counts as success.
    uint response = 2;
    QVariantMap results;

public Q_SLOTS:
    void answer(uint code, const QVariantMap& values) {
        response = code;
        results = values;
        loop.quit();
    }
};

} // namespace

QList<QUrl> DesktopFolderChooser::chooseFolders(QWidget* parent) {
    // A cancelled portal chooser yields an empty list and not an empty optional, so the user is
    // not shown a second dialog after cancelling.
    if (std::optional<QList<QUrl>> chosen = chooseWithPortal(parent)) {
        return *chosen;
    }
    return chooseWithDialog(parent);
}

std::optional<QList<QUrl>> DesktopFolderChooser::chooseWithPortal(QWidget* parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || chooserVersion(bus) < folderChoosingVersion) {
        return std::nullopt;
    }
    // The request's object path follows from the sender and the token, so the answer is listened for
    // before the call is made and cannot be missed.
    const QString token = QStringLiteral("tolm%1").arg(QRandomGenerator::global()->generate());
    // The portal's rule for request paths: the unique bus name loses its leading colon and its
    // dots become underscores, so ":1.42" gives "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    PortalResponse response;
    const auto listen = [&bus, &response](const QString& path) {
        return bus.connect(portalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), &response, SLOT(answer(uint, QVariantMap)));
    };
    listen(requestPath);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface,
                                                       QStringLiteral("OpenFile"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("accept_label"), acceptLabel},
                              {QStringLiteral("modal"), true},
                              {QStringLiteral("multiple"), true},
                              {QStringLiteral("directory"), true}};
    call << parentWindow(parent) << title << options;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &response,
                       SLOT(answer(uint, QVariantMap)));
        return std::nullopt;
    }
    const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
    // A portal may return another path than the one worked out above. The subscription then moves
    // to the returned handle, since the Response signal will be sent there.
    if (!handle.isEmpty() && handle != requestPath) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &response,
                       SLOT(answer(uint, QVariantMap)));
        requestPath = handle;
        listen(requestPath);
    }
    // Blocks this function but not the application: events go on being handled until answer quits
    // the loop.
    response.loop.exec();
    bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &response,
                   SLOT(answer(uint, QVariantMap)));
    if (response.response != 0) {
        return QList<QUrl>();
    }
    QList<QUrl> folders;
    for (const QString& uri : unwrap(response.results.value(QStringLiteral("uris"))).toStringList()) {
        const QUrl url(uri);
        // Addresses that do not name local files are dropped, so the list can be empty even after
        // a successful answer.
        if (url.isLocalFile()) {
            folders.append(url);
        }
    }
    return folders;
}

QList<QUrl> DesktopFolderChooser::chooseWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, title);
    // Qt's own dialog is forced because the selection mode is changed on its child views below,
    // and a native dialog does not offer those.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Qt's folder dialog picks one folder; its views are opened up so that several can be chosen.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QStringLiteral("listView") ||
            view->objectName() == QStringLiteral("treeView")) {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedUrls();
}

} // namespace tolm

#include "DesktopFolderChooser.moc"
