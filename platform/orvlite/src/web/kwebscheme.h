#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace orvlite {

class KWebCore;

// The page scheme: tessivane://p<page id>/... goes to that page (its files and its calls).
class KWebSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit KWebSchemeHandler(KWebCore* core) : m_core(core) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    KWebCore* m_core;
};

} // namespace orvlite
