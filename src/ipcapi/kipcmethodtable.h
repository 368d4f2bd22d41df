#pragma once

// What each page method sends to the copilot service: one table per family, one row per
// request. The rows drive everything about a request: the families' member tables are
// made from them, the request core reads and sends by them, the proxies' named
// operations take their IPC method from them (ipcmethods::sent), README's table of IPC
// methods is made from kRows (all families, in order), the declarations name the IPC
// method of each, tessivane-host refuses scripted methods that no row sends, and the
// suites check every row against what the module really sends.
//
// Adding a request to a family is one row in its table, plus the handle's named operation
// for it (RowsOf, ipcmembers::named); a named proxy operation for it is one more line in
// the proxy (TESSIVANE_PROXY_OPERATION).

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace ipcmethods {

// How the page's "data" is read and how it travels.
enum class Data {
    Text,           // a non-empty text, sent as it is
    Object,         // a JSON object, sent as a JSON object
    ObjectText,     // a JSON object, sent as its compact JSON text
    OptionalObject, // a JSON object or none (dataRequired false: then "source" and "ext" are not read), sent
                    // as a JSON object
    JsonText,       // a non-empty JSON text, sent as the JSON object it holds
};

// How "ext" travels: a JSON object, or a JSON value holding it.
enum class Ext { Object, Value };

struct Row
{
    // The page's class name of the object ("[object CopilotIpcClientRequest]").
    const char* family;
    const char* method;
    // The IPC method; null for the generic calls, which send the action the page gives.
    const char* ipcMethod;
    // The service's channel kind: "session", "request", "instruction_center", "msg_history".
    const char* channel;
    Data data;
    Ext ext;
    // The class the request's lines are written under: "<handle>::<method>".
    const char* handle;
};

inline constexpr const char kClient[] = "VIraduzuIpcClientApiHandle";
inline constexpr const char kRequest[] = "VIraduzuIpcClientRequestApiHandle";
inline constexpr const char kSession[] = "VIraduzuIpcClientSessionApiHandle";
inline constexpr const char kCenter[] = "VIraduzuIpcClientInstructionCenterApiHandle";

inline constexpr Row kClientRows[] = {
    {"CopilotIpcClient", "ipcAsyncCall", nullptr, "session", Data::Text, Ext::Object, kClient},
    {"CopilotIpcClient", "copilotIpcAsyncCall", nullptr, "session", Data::Text, Ext::Object, kClient},
    {"CopilotIpcClient", "getGuideContent", "get_guide_content", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "getPromptTplList", "get_prompt_tpl_list", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "getGuessTplList", "get_guess_tpl_list", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "getChatSession", "get_chat_session", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "sendCompletionMsg", "send_completion_msg", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "chatMsgComment", "chat_msg_comment", "session", Data::Text, Ext::Value, kClient},
    {"CopilotIpcClient", "commitTask", "commit_task", "session", Data::Text, Ext::Value, kClient},
};

inline constexpr Row kRequestRows[] = {
    {"CopilotIpcClientRequest", "ipcAsyncCall", nullptr, "session", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "copilotIpcAsyncCall", nullptr, "session", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getGuideContent", "get_guide_content", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getGuessTplList", "get_guess_tpl_list", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getPromptTplList", "get_prompt_tpl_list", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getPresetList", "get_preset_q_list", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getUserSessList", "get_user_sess_list", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "getSessMsgHistory", "get_sess_msg_history", "request", Data::ObjectText, Ext::Object, kRequest},
    {"CopilotIpcClientRequest", "chatFilePdf2Xml", "chat_file_pdf2xml", "request", Data::ObjectText, Ext::Object, kRequest},
};

inline constexpr Row kInstructionCenterRows[] = {
    {"CopilotIpcClientInstructionCenter", "instructionCreate", "instructionCreate", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionEdit", "instructionEdit", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionDelete", "instructionDelete", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionDetails", "instructionDetails", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionManagerUpdate", "instructionManagerUpdate", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionManagerList", "instructionManagerList", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionOperation", "instructionOperation", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionList", "instructionList", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionComposition", "instructionComposition", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionCategory", "instructionCategory", "instruction_center", Data::Object, Ext::Object, kCenter},
    {"CopilotIpcClientInstructionCenter", "instructionApply", "instructionApply", "instruction_center", Data::Object, Ext::Object, kCenter},
};

inline constexpr Row kSessionRows[] = {
    {"CopilotIpcClientSession", "ipcAsyncCall", nullptr, "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "copilotIpcAsyncCall", nullptr, "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "getChatSession", "get_chat_session", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "closeSession", "close_session", "session", Data::OptionalObject, Ext::Object, kSession},
    {"CopilotIpcClientSession", "sendCompletionMsg", "send_completion_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatMsgComment", "chat_msg_comment", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "paperFormatting", "paper_formatting", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "sendCompletionVyMsg", "send_completion_vy_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatFileCreateMsg", "chat_file_create_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatFileChatPdfMsg", "chat_file_chatpdf_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatFileChatDocMsg", "chat_file_chatdoc_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatFileChatImageMsg", "chat_file_chatimage_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "createMsgHistory", "create_msg_history", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "deleteMsgHistory", "delete_msg_history", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatFileChatArticleMsg", "chat_file_chatarticle_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatVyCreateMsg", "chat_vy_create_msg", "session", Data::Object, Ext::Object, kSession},
    {"CopilotIpcClientSession", "chatVyInsightMsg", "chat_vy_insight_msg", "session", Data::Object, Ext::Object, kSession},
};

// A copilot's chat session: establishment and close, then the messages (members made from
// these rows), whose "data" is JSON text sent as the object it holds.
inline constexpr Row kChatSessionRows[] = {
    {"ChatSession", "establishChatSession", "get_chat_session", "session", Data::Object, Ext::Object, "KChatSessionHandle"},
    {"ChatSession", "closeChatSession", "close_session", "session", Data::Object, Ext::Object, "KChatSessionHandle"},
    {"ChatSession", "chatMsgComment", "chat_msg_comment", "session", Data::JsonText, Ext::Object, "KChatSessionHandle"},
    {"ChatSession", "commitTask", "commit_task", "session", Data::JsonText, Ext::Object, "KChatSessionHandle"},
    {"ChatSession", "chatVyCreateMsg", "chat_vy_create_msg", "session", Data::JsonText, Ext::Object, "KChatSessionHandle"},
    {"ChatSession", "chatVyInsightMsg", "chat_vy_insight_msg", "session", Data::JsonText, Ext::Object, "KChatSessionHandle"},
};

// A copilot's session list and the history it reports.
inline constexpr Row kCopilotRows[] = {
    {"Copilot", "getUserSessList", "get_user_sess_list", "request", Data::Text, Ext::Object, "VIraduzuHandle"},
    {"Copilot", "reportSessMsgHistory", "createMsgHistory", "msg_history", Data::JsonText, Ext::Object, "VIraduzuHandle"},
};

namespace detail {

template <std::size_t... N>
constexpr std::array<Row, (N + ...)> join(const Row (&... tables)[N])
{
    std::array<Row, (N + ...)> all{};
    std::size_t at = 0;
    for (const auto& table : {std::pair<const Row*, std::size_t>{tables, N}...}) {
        for (std::size_t i = 0; i < table.second; ++i)
            all[at++] = table.first[i];
    }
    return all;
}

constexpr bool same(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace detail

// Every family's rows, in README's order.
inline constexpr auto kRows = detail::join(kClientRows, kRequestRows, kInstructionCenterRows, kSessionRows,
                                           kChatSessionRows, kCopilotRows);

// The row of a family's page method; null when there is none.
template <std::size_t N>
constexpr const Row* find(const Row (&rows)[N], const char* method)
{
    for (const Row& row : rows) {
        if (detail::same(row.method, method))
            return &row;
    }
    return nullptr;
}

// A family's rows as a handle's named operations see them: an operation names its row by
// its page method, `Rows::row<Rows::at("getGuideContent")>()`, and a method no row has
// does not compile.
template <const auto& Rows>
struct RowsOf
{
    // The index of the page method's row; one past the last when there is none.
    static constexpr std::size_t at(const char* method)
    {
        std::size_t i = 0;
        while (i < std::size(Rows) && !detail::same(Rows[i].method, method))
            ++i;
        return i;
    }

    template <std::size_t I>
    static constexpr const Row& row()
    {
        static_assert(I < std::size(Rows), "no row has this page method");
        return Rows[I];
    }
};

// The IPC method a family's page method sends; null when no row names it.
constexpr const char* sent(const char* family, const char* method)
{
    for (const Row& row : kRows) {
        if (detail::same(row.family, family) && detail::same(row.method, method))
            return row.ipcMethod;
    }
    return nullptr;
}

} // namespace ipcmethods
