// The floor of a page's process: a bare QApplication with a QJSEngine running one file.

#include <QApplication>
#include <QFile>
#include <QJSEngine>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QJSEngine engine;
    const QJSValue result = engine.evaluate(QString::fromUtf8(file.readAll()), file.fileName());
    return result.isError() ? 1 : 0;
}
