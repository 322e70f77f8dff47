#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/Bundle.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolm for Mac"));
    QCoreApplication::setApplicationVersion(tolm::Bundle::shortVersion());

    const tolm::AppEnvironment environment = tolm::AppEnvironment::fromBundle();
    QTextStream out(stdout);
    out << "Tolm for Mac " << tolm::Bundle::shortVersion() << " ("
        << tolm::AppEnvironment::kindRawValue(environment.kind) << ")\n"
        << "service: " << environment.apiBaseURL.toString() << "\n"
        << "sign-in: " << environment.supabaseURL.toString() << "\n"
        << "assistant socket: " << environment.socketURL().toString() << "\n";
    return 0;
}
