/*
 * Gives the IPC client tests a common route from the page's root object to the client objects,
 * tables that pair a JavaScript name with an IPC method, and checks on what a call returned.
 * Objects are found by chained property reads, and a null passes through propertyObject() from
 * step to step, so a missing object ends up as a null result. The tables are statics inside inline
 * functions: they are built on first use and shared by the including sources. The expect helpers
 * take a finished CallResult and a label that goes into their failure messages.
 */
#pragma once

// The IPC client objects as a page reaches them, and the method tables of the four
// families (JavaScript name, IPC method that reaches the service).

#include <vector>

#include <gtest/gtest.h>

#include "jstestkit.h"

namespace ipctest {

// Keeps bare pointers, so the names must outlive the entry; the string literals in the tables do.
struct Method
{
    const char* js;
    const char* ipc;
};

// Some of these names are in other tables too, such as getGuideContent in requestMethods(). A name
// alone therefore does not tell which object to call.
inline const std::vector<Method>& clientMethods()
{
    static const std::vector<Method> methods = {
        {"getGuideContent", "get_guide_content"},   {"getPromptTplList", "get_prompt_tpl_list"},
        {"getGuessTplList", "get_guess_tpl_list"},  {"getChatSession", "get_chat_session"},
        {"sendCompletionMsg", "send_completion_msg"}, {"chatMsgComment", "chat_msg_comment"},
        {"commitTask", "commit_task"},
    };
    return methods;
}

// The second column cannot be derived from the first: getPresetList goes with get_preset_q_list.
inline const std::vector<Method>& requestMethods()
{
    static const std::vector<Method> methods = {
        {"getGuideContent", "get_guide_content"},     {"getGuessTplList", "get_guess_tpl_list"},
        {"getPromptTplList", "get_prompt_tpl_list"},  {"getPresetList", "get_preset_q_list"},
        {"getUserSessList", "get_user_sess_list"},    {"getSessMsgHistory", "get_sess_msg_history"},
        {"chatFilePdf2Xml", "chat_file_pdf2xml"},
    };
    return methods;
}

inline const std::vector<Method>& sessionMethods()
{
    static const std::vector<Method> methods = {
        {"getChatSession", "get_chat_session"},
        {"closeSession", "close_session"},
        {"sendCompletionMsg", "send_completion_msg"},
        {"chatMsgComment", "chat_msg_comment"},
        {"paperFormatting", "paper_formatting"},
        {"sendCompletionVyMsg", "send_completion_vy_msg"},
        {"chatFileCreateMsg", "chat_file_create_msg"},
        {"chatFileChatPdfMsg", "chat_file_chatpdf_msg"},
        {"chatFileChatDocMsg", "chat_file_chatdoc_msg"},
        {"chatFileChatImageMsg", "chat_file_chatimage_msg"},
        {"createMsgHistory", "create_msg_history"},
        {"deleteMsgHistory", "delete_msg_history"},
        {"chatFileChatArticleMsg", "chat_file_chatarticle_msg"},
        {"chatVyCreateMsg", "chat_vy_create_msg"},
        {"chatVyInsightMsg", "chat_vy_insight_msg"},
    };
    return methods;
}

// Both columns are equal here, because the instruction tests expect the page's name to arrive
// unchanged, as the member and as the method.
inline const std::vector<Method>& instructionMethods()
{
    static const std::vector<Method> methods = {
        {"instructionCreate", "instructionCreate"},
        {"instructionEdit", "instructionEdit"},
        {"instructionDelete", "instructionDelete"},
        {"instructionDetails", "instructionDetails"},
        {"instructionManagerUpdate", "instructionManagerUpdate"},
        {"instructionManagerList", "instructionManagerList"},
        {"instructionOperation", "instructionOperation"},
        {"instructionList", "instructionList"},
        {"instructionComposition", "instructionComposition"},
        {"instructionCategory", "instructionCategory"},
        {"instructionApply", "instructionApply"},
    };
    return methods;
}

inline IJSExtentionObject* propertyObject(IJSExtentionObject* object, const char* name)
{
    return object ? testkit::objectOf(testkit::get(object, QLatin1String(name)).result) : nullptr;
}

inline IJSExtentionObject* ipcClient()
{
    return propertyObject(testkit::rootObject(), "CopilotIpcClient");
}
inline IJSExtentionObject* requestObject()
{
    return propertyObject(ipcClient(), "Request");
}
inline IJSExtentionObject* instructionCenter()
{
    return propertyObject(requestObject(), "InstructionCenter");
}
// The property's own session object (no key).
inline IJSExtentionObject* emptySession()
{
    return propertyObject(ipcClient(), "Session");
}
// A session object made by create, carrying a fresh key.
inline IJSExtentionObject* newSession()
{
    return testkit::objectOf(testkit::call(emptySession(), QStringLiteral("create")).result);
}

// The key is the text in the object's user data. A null session and one without user data both
// give an empty string.
inline QString keyOf(IJSExtentionObject* session)
{
    const KJSVariant* data = session ? session->getUserData() : nullptr;
    return data ? data->bstrText() : QString();
}

// A failed result: status 1, {success false, message}.
inline void expectFailure(const testkit::CallResult& r, const QString& message, const std::string& where)
{
    // Status 1 with an empty error value: this kind of failure travels inside the result map. In
    // expectError() it is the other way round.
    EXPECT_EQ(r.status, 1) << where;
    EXPECT_EQ(r.error.vt(), VT_EMPTY) << where;
    const QVariantMap page = r.map();
    EXPECT_FALSE(page.value(QStringLiteral("success")).toBool()) << where;
    EXPECT_EQ(page.value(QStringLiteral("message")).toString(), message) << where;
}

// An error value with the result left untouched.
inline void expectError(const testkit::CallResult& r, const QString& text, const std::string& where)
{
    EXPECT_EQ(r.status, 1) << where;
    EXPECT_TRUE(r.untouched()) << where;
    EXPECT_EQ(r.errorText(), text) << where;
}

// A successful send: the task id the page got.
inline QString expectTaskId(const testkit::CallResult& r, const std::string& where)
{
    EXPECT_EQ(r.status, 1) << where;
    const QVariantMap page = r.map();
    EXPECT_TRUE(page.value(QStringLiteral("success")).toBool()) << where << " " << r.errorText().toStdString();
    // toMap() on a missing or different value gives an empty map, so a failed send is reported by
    // the key check below.
    const QVariantMap data = page.value(QStringLiteral("data")).toMap();
    EXPECT_EQ(data.keys(), QStringList{QStringLiteral("task_id")}) << where;
    const QString taskId = data.value(QStringLiteral("task_id")).toString();
    EXPECT_FALSE(taskId.isEmpty()) << where;
    // The checks above do not leave the function, so after a failure the returned id can be empty.
    return taskId;
}

} // namespace ipctest
