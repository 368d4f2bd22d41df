#pragma once

#include <QObject>

#include "kpagestatus.h"

// One page as the host program runs it, whatever core runs it: it ends once, with an
// exit code, and in test mode with its counts of passed and failed tests.
class KPageRun : public QObject, public KPageStatus
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool ended() const = 0;
    virtual int exitCode() const = 0;
    virtual int passed() const = 0;
    virtual int failed() const = 0;

signals:
    void sigEnded();
};
