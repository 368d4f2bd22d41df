// A debugging client of tessivane-host --devtools: starts the program on a free loopback
// port, reads the page's target from http://127.0.0.1:PORT/json, checks that the page
// stays open, then either closes the target ("close") or waits for the page to end by
// itself ("wait"), and checks the program's exit status.
//
// devtoolsclient close|wait STATUS PROGRAM ARGUMENTS... (--devtools PORT is added)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>

namespace {

int fail(const QString& message, QProcess* program = nullptr)
{
    std::fprintf(stderr, "devtoolsclient: %s\n", qPrintable(message));
    if (program) {
        program->kill();
        program->waitForFinished(5000);
        std::fprintf(stderr, "%s\n", program->readAll().constData());
    }
    return 1;
}

QByteArray get(QNetworkAccessManager& network, const QString& url, bool* ok)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(5000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *ok = reply->error() == QNetworkReply::NoError;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || (args.at(0) != QLatin1String("close") && args.at(0) != QLatin1String("wait")))
        return fail(QStringLiteral("usage: devtoolsclient close|wait STATUS PROGRAM ARGUMENTS..."));
    const bool close = args.takeFirst() == QLatin1String("close");
    const int expected = args.takeFirst().toInt();
    const QString programPath = args.takeFirst();

    // A free loopback port (another program may take it before the browser does: rare).
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return fail(QStringLiteral("no free loopback port"));
    const quint16 port = probe.serverPort();
    probe.close();

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programPath, QStringList{QStringLiteral("--devtools"), QString::number(port)} + args);
    if (!program.waitForStarted())
        return fail(QStringLiteral("cannot start %1").arg(programPath));

    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(QStringLiteral("devtools at %1").arg(address).toUtf8())) {
        if (clock.elapsed() > 30000 || program.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the program did not print \"devtools at %1\": %2")
                            .arg(address, QString::fromUtf8(output + program.readAll())), &program);
        program.waitForReadyRead(200);
        output += program.readAll();
    }

    // The page's target, once the browser's debugging server answers.
    QNetworkAccessManager network;
    QJsonObject target;
    while (target.isEmpty()) {
        if (clock.elapsed() > 30000 || program.state() == QProcess::NotRunning)
            return fail(QStringLiteral("no page target at %1/json").arg(address), &program);
        bool ok = false;
        const QByteArray list = get(network, address + QStringLiteral("/json"), &ok);
        for (const QJsonValue t : QJsonDocument::fromJson(list).array()) {
            if (t.toObject().value(QLatin1String("type")).toString() == QLatin1String("page")
                && t.toObject().value(QLatin1String("url")).toString().startsWith(QLatin1String("tessivane://")))
                target = t.toObject();
        }
        if (target.isEmpty())
            wait(100);
    }
    std::printf("target %s %s\n", qPrintable(target.value(QLatin1String("title")).toString()),
                qPrintable(target.value(QLatin1String("url")).toString()));

    if (close) {
        // A page that would be idle by now stays for its debugger.
        wait(1500);
        if (program.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the page ended before its target was closed"), &program);
        bool ok = false;
        get(network, address + QStringLiteral("/json/close/") + target.value(QLatin1String("id")).toString(), &ok);
        if (!ok)
            return fail(QStringLiteral("cannot close the target"), &program);
    }
    if (!program.waitForFinished(30000))
        return fail(QStringLiteral("the program did not end"), &program);
    output += program.readAll();
    std::printf("%s", output.constData());
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != expected)
        return fail(QStringLiteral("exit status %1, expected %2").arg(program.exitCode()).arg(expected));
    std::printf("devtoolsclient: ok\n");
    return 0;
}
