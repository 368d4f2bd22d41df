#pragma once

#include <functional>

#include <QObject>
#include <QVariantList>
#include <QWidget>

#include "kmardenvoxscenario.h"

// The plug-in's instance object: takes agreement, certification and widget questions,
// answers them as the scenario says on a later event-loop turn, and keeps a record of
// the questions it was asked ("questions": method, its text argument, parent,
// receiver, slot, request id).
class KMardenvoxEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList questions READ questions)
public:
    explicit KMardenvoxEntry(QObject* parent = nullptr);

    Q_INVOKABLE QString queryIsAcceptedProtocol(const QString& protocolName, QObject* receiver,
                                                const QString& slotName);
    Q_INVOKABLE QString queryUserCertification(QObject* receiver, const QString& slotName);
    Q_INVOKABLE QString showProtocolWidget(QWidget* parent, const QString& source, QObject* receiver,
                                           const QString& slotName);

    QVariantList questions() const { return m_questions; }

private:
    using Delivery = std::function<void(QObject* receiver, const char* slot, const QString& requestId)>;

    QString take(const KMardenvoxAnswer& answer, QVariantMap question, QObject* receiver,
                 const QString& slotName, Delivery delivery);

    QVariantList m_questions;
};
