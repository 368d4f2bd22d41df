#pragma once

// Control functions of the entry plug-in, resolved by name from the loaded library.
//
// Loading the library registers its instance object with the host's plug-in manager
// under "mardenvox" (when an application object exists). The instance object offers
//   QString queryIsAcceptedProtocol(QString protocolName, QObject* receiver, QString slot)
//   QString queryUserCertification(QObject* receiver, QString slot)
//   QString showProtocolWidget(QWidget* parent, QString source, QObject* receiver, QString slot)
// Each returns a fresh request id (empty when the question is refused) and answers on a
// later event-loop turn by invoking receiver's slot with (request id, result, answer) or,
// for the widget, (finished).

#if defined(_WIN32)
#  if defined(MARDENVOX_BUILD)
#    define MARDENVOX_API __declspec(dllexport)
#  else
#    define MARDENVOX_API __declspec(dllimport)
#  endif
#else
#  define MARDENVOX_API __attribute__((visibility("default")))
#endif

extern "C" {

// Replaces the scripted answers with those of a JSON object (UTF-8 text). Returns 0 when
// applied; 1 when the text is no JSON object (the answers stay as they were).
MARDENVOX_API int MardenvoxSetScenario(const char* scenarioJson);

// Makes the instance object when there is none and registers it with the host's plug-in
// manager under the name (null or empty: "mardenvox"). Returns 0 when done, 1 when there
// is no plug-in manager (no application object).
MARDENVOX_API int MardenvoxRegisterInstance(const char* name);

// Destroys the instance object: its registrations disappear and answers it has not sent
// yet are dropped.
MARDENVOX_API void MardenvoxReleaseInstance();

typedef int (*MardenvoxSetScenarioFunc)(const char*);
typedef int (*MardenvoxRegisterInstanceFunc)(const char*);
typedef void (*MardenvoxReleaseInstanceFunc)();
}
