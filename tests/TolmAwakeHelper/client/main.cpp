// A stand-alone client of the helper daemon for its black-box tests, run as its own process (and, where a
// test needs it, as another user):
//   tolm-helper-test-client calls SOCKET [--wait] CALL[=ARGUMENT]...  one line per reply ("closed" or the
//                                                                      reply's JSON); --wait reads a line
//                                                                      from standard input before connecting
//   tolm-helper-test-client idle SOCKET COUNT     opens COUNT connections, prints "open", then waits
//   tolm-helper-test-client pipeline SOCKET       sends status requests without waiting, for ever
//   tolm-helper-test-client knock SOCKET          connects and hangs up, for ever

#include "../HelperSocketClient.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tolm;
using tolm::testing::HelperSocketClient;

int calls(const QString& socket, QStringList arguments) {
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--wait")) {
        arguments.removeFirst();
        std::string line;
        std::getline(std::cin, line);
    }
    HelperSocketClient client(socket);
    for (const QString& argument : arguments) {
        const QString name = argument.section(u'=', 0, 0);
        const auto call = HelperCalls::fromRawValue(name);
        if (!call) {
            std::fprintf(stderr, "unknown call %s\n", qPrintable(name));
            return 64;
        }
        const auto reply =
            argument.contains(u'=') ? client.call(*call, argument.section(u'=', 1)) : client.call(*call);
        std::printf("%s\n", reply ? AwakeJSON::encode(*reply).constData() : "closed");
        std::fflush(stdout);
    }
    return 0;
}

int idle(const QString& socket, int count) {
    std::vector<std::unique_ptr<HelperSocketClient>> clients;
    for (int index = 0; index < count; ++index) {
        clients.push_back(std::make_unique<HelperSocketClient>(socket));
    }
    std::printf("open\n");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}

int pipeline(const QString& socket) {
    HelperSocketClient client(socket);
    // Replies are read as they come, so the daemon never sees a client that stops reading; requests go
    // out without waiting for them.
    std::thread reader([&client] {
        while (client.receive()) {
        }
        std::_Exit(1);
    });
    reader.detach();
    for (bool first = true;; first = false) {
        if (!client.request(HelperCall::status)) {
            return 1;
        }
        if (first) {
            std::printf("pipelining\n");
            std::fflush(stdout);
        }
    }
}

int knock(const QString& socket) {
    std::printf("knocking\n");
    std::fflush(stdout);
    for (;;) {
        HelperSocketClient client(socket);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tolm-helper-test-client calls|idle|pipeline|knock SOCKET ...\n");
        return 64;
    }
    const QString mode = arguments.takeFirst();
    const QString socket = arguments.takeFirst();
    if (mode == QStringLiteral("calls")) {
        return calls(socket, arguments);
    }
    if (mode == QStringLiteral("idle") && arguments.size() == 1) {
        return idle(socket, arguments.first().toInt());
    }
    if (mode == QStringLiteral("pipeline")) {
        return pipeline(socket);
    }
    if (mode == QStringLiteral("knock")) {
        return knock(socket);
    }
    return 64;
}
