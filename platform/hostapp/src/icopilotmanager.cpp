/*
 * Gives the copilot manager interface its out-of-line constructor and destructor.
 */
#include "hostapp/icopilotmanager.h"

ICopilotManager::ICopilotManager(QObject* parent) : QObject(parent) {}

ICopilotManager::~ICopilotManager() = default;
