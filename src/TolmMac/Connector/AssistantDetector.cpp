/*
 * Locates each assistant's command-line program and desktop application by probing known places.
 * For every provider, `detect` builds an ordered list of candidate paths and takes the first that
 * is runnable. When no candidate is, it looks for a copy shipped with or downloaded by a desktop
 * application, by way of `bundledTool`. Nothing is kept between calls, so each detection reads the
 * disk again. Order carries the meaning throughout: earlier folders, earlier bundle identifiers
 * and newer versions win.
 */
#include "TolmMac/Connector/AssistantDetector.h"

#include "Platform/ApplicationLocator.h"
#include "TolmCore/CappedFile.h"
#include "TolmCore/NaturalOrder.h"
#include "TolmCore/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace tolm::AssistantDetector {

namespace {

// The limits bound the work done on folders and files that other programs fill. The two version
// limits count folders looked at, whether or not they hold a usable program.
constexpr qsizetype nodeVersionLimit = 20;
constexpr qsizetype claudeVersionLimit = 10;
constexpr qsizetype relativePathLimit = 200;
constexpr qint64 packageFileLimit = 64 * 1024;

struct Tool {
    QString name;
    // Relative to the home folder and tried before all search folders; none when the tool has no
    // place of its own.
    std::optional<QString> firstPlace;
    QStringList bundleIdentifiers;
};

Tool toolOf(AssistantProvider provider) {
    switch (provider) {
    case AssistantProvider::claude:
        return {QStringLiteral("claude"),
                QStringLiteral(".claude/local/claude"),
                {QStringLiteral("com.anthropic.claudefordesktop")}};
    case AssistantProvider::codex:
        return {QStringLiteral("codex"),
                std::nullopt,
                {QStringLiteral("com.openai.codex"), QStringLiteral("com.openai.chat")}};
    case AssistantProvider::quib:
        return {QStringLiteral("cursor-agent"),
                QStringLiteral(".local/bin/cursor-agent"),
                {QStringLiteral("com.todesktop.230313mzl4w4u92")}};
    }
    return {};
}

// Every entry of a folder, hidden ones included; nothing when the folder cannot be listed.
QStringList entriesOf(const QString& folder) {
    // Unsorted, so callers must sort before they rely on an order. Hidden entries and plain files
    // come along too, which leaves the filtering to the caller.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

void sortNewestFirst(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        // Plain character order would rank v9.0.0 above v10.0.0, because '9' is greater than '1';
        // natural order compares the numbers. The strict comparison makes equal names yield false,
        // as std::sort requires.
        return NaturalOrder::compare(left, right, Qt::CaseSensitive) > 0;
    });
}

} // namespace

QStringList searchFolders(const QString& home) {
    const QDir homeFolder(home);
    QStringList folders;
    for (const char* relative : {".local/bin", ".npm-global/bin", ".volta/bin", ".asdf/shims",
                                 ".local/share/mise/shims", ".bun/bin", "Library/pnpm", ".yarn/bin"}) {
        folders.append(homeFolder.filePath(QString::fromLatin1(relative)));
    }
    // These come after the folders in the home folder, so a user's own install wins over a
    // system-wide one.
    folders.append(
        {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")});

    const QString nodeVersions = homeFolder.filePath(QStringLiteral(".nvm/versions/node"));
    QStringList versions;
    for (const QString& name : entriesOf(nodeVersions)) {
        if (name.startsWith(u'v')) {
            versions.append(name);
        }
    }
    sortNewestFirst(versions);
    // `first` must not be asked for more than the list holds, hence the minimum: 25 versions give
    // the newest 20, while 3 give all 3. Being last, these folders matter only for a tool found in
    // none of the others.
    for (const QString& version : versions.first(std::min(versions.size(), nodeVersionLimit))) {
        folders.append(QDir(nodeVersions).filePath(version + QStringLiteral("/bin")));
    }
    return folders;
}

QStringList desktopApps(AssistantProvider provider, const ApplicationLocator& applications) {
    QStringList apps;
    for (const QString& identifier : toolOf(provider).bundleIdentifiers) {
        if (const auto path = applications.applicationPath(identifier)) {
            apps.append(*path);
        }
    }
    return apps;
}

bool isRunnable(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // The folder test is needed because X_OK on a directory means that it may be entered, so
    // `access` alone would accept one. A dangling symbolic link fails `exists`.
    return info.exists() && !info.isDir() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

bool isPlainRelativePath(const QString& path) {
    if (path.isEmpty() || Text::exceedsGraphemes(path, relativePathLimit) || path.startsWith(u'/')) {
        return false;
    }
    // Only a whole component of ".." is refused: "bin/../../x" fails, while "bin/codex..old"
    // passes. Empty parts are dropped, so "bin//codex" passes as well.
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral(".."))) {
        return false;
    }
    const QList<uint> scalars = path.toUcs4();
    return std::none_of(scalars.begin(), scalars.end(),
                        [](uint scalar) { return scalar < 0x20 || scalar == 0x7F; });
}

std::optional<QString> codexInApp(const QString& appBundle) {
    const QDir package(QDir(appBundle).filePath(QStringLiteral("Contents/Resources/codex-cli")));
    // Stays in force when the package file gives no bytes, is not a JSON object or has no string
    // as its entry point.
    QString relative = QStringLiteral("bin/codex");
    if (const auto bytes =
            CappedFile::read(package.filePath(QStringLiteral("codex-package.json")), packageFileLimit)) {
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        const QJsonValue entrypoint = document.object().value(QStringLiteral("entrypoint"));
        if (document.isObject() && entrypoint.isString()) {
            // An entry point that breaks the path rules ends the search in this app instead of
            // falling back to bin/codex. An accepted one such as "libexec/codex" leads to
            // Contents/Resources/codex-cli/libexec/codex.
            if (!isPlainRelativePath(entrypoint.toString())) {
                return std::nullopt;
            }
            relative = entrypoint.toString();
        }
    }
    const QString program = package.filePath(relative);
    if (!isRunnable(program)) {
        return std::nullopt;
    }
    return program;
}

std::optional<QString> newestClaudeCode(const QString& buildsFolder) {
    static const QRegularExpression versionName(QStringLiteral("^[0-9]+(\\.[0-9]+){1,3}$"));
    QStringList versions;
    for (const QString& name : entriesOf(buildsFolder)) {
        if (versionName.match(name).hasMatch()) {
            versions.append(name);
        }
    }
    sortNewestFirst(versions);
    // A version without a usable build is passed over for the next older one, so the result may be
    // older than the newest folder present.
    for (const QString& version : versions.first(std::min(versions.size(), claudeVersionLimit))) {
        const QDir versionFolder(QDir(buildsFolder).filePath(version));
        QStringList builds = entriesOf(versionFolder.path());
        // Gives a repeatable choice when several builds of one version qualify: the first by name
        // wins.
        std::sort(builds.begin(), builds.end());
        for (const QString& build : builds) {
            if (build.startsWith(u'.')) {
                continue;
            }
            const QDir buildFolder(versionFolder.filePath(build));
            const QString program = buildFolder.filePath(QStringLiteral("claude.app/Contents/MacOS/claude"));
            // Both are required: a build without its marker file is skipped even if its program
            // could run.
            if (QFileInfo::exists(buildFolder.filePath(QStringLiteral(".verified"))) && isRunnable(program)) {
                return program;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> bundledTool(AssistantProvider provider, const QStringList& apps,
                                                       const QString& home) {
    switch (provider) {
    case AssistantProvider::claude:
        // Does not consult `apps`: the downloaded builds lie in the home folder, so they are found
        // even when the application itself was not located.
        if (const auto program = newestClaudeCode(
                QDir(home).filePath(QStringLiteral("Library/Application Support/Claude/claude-code")))) {
            return std::pair{*program, QStringLiteral("the Claude app")};
        }
        return std::nullopt;
    case AssistantProvider::codex:
        for (const QString& app : apps) {
            if (const auto program = codexInApp(app)) {
                // The bundle's file name without its last suffix, so "Codex.app" gives "Codex".
                return std::pair{*program, QFileInfo(app).completeBaseName()};
            }
        }
        return std::nullopt;
    case AssistantProvider::quib:
        return std::nullopt;
    }
    return std::nullopt;
}

AssistantInstalls detect(const QString& home, const ApplicationLocator& applications) {
    const QStringList folders = searchFolders(home);
    AssistantInstalls installs;
    for (const AssistantProvider provider : AssistantProviders::allCases()) {
        const Tool tool = toolOf(provider);
        QStringList candidates;
        if (tool.firstPlace) {
            candidates.append(QDir(home).filePath(*tool.firstPlace));
        }
        for (const QString& folder : folders) {
            candidates.append(QDir(folder).filePath(tool.name));
        }

        AssistantInstall install;
        install.provider = provider;
        const QStringList apps = desktopApps(provider, applications);
        if (!apps.isEmpty()) {
            install.desktopApp = apps.first();
        }
        // Stops at the first hit, so later candidates are not touched. Bundled copies are searched
        // only after all candidates fail, and `bundledIn` is set only then.
        const auto runnable = std::find_if(candidates.begin(), candidates.end(), isRunnable);
        if (runnable != candidates.end()) {
            install.executable = *runnable;
        } else if (const auto bundled = bundledTool(provider, apps, home)) {
            install.executable = bundled->first;
            install.bundledIn = bundled->second;
        }
        // Stored even when nothing was found, so each provider gone through has an entry, if need
        // be with no program and no application.
        installs.insert(provider, install);
    }
    return installs;
}

} // namespace tolm::AssistantDetector
