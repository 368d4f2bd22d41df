#pragma once

// What each page method sends to the copilot service: one row per family and page
// method, with the IPC method the service receives and the channel it goes through.
// README's table of IPC methods is made from these rows, the declarations name the IPC
// method of each, tessivane-host refuses scripted methods that no row sends, and the
// suites check every row against what the module really sends. Rows of one family stay
// together, in the order of the family's member table, so that the list can become the
// families' own tables.

#include <cstddef>

namespace ipcmethods {

struct Row
{
    // The page's class name of the object ("[object CopilotIpcClientRequest]").
    const char* family;
    const char* method;
    // The IPC method; null for the generic calls, which send the action the page gives.
    const char* ipcMethod;
    // The service's channel kind: "session", "request", "instruction_center", "msg_history".
    const char* channel;
};

inline constexpr Row kRows[] = {
    {"CopilotIpcClient", "ipcAsyncCall", nullptr, "session"},
    {"CopilotIpcClient", "copilotIpcAsyncCall", nullptr, "session"},
    {"CopilotIpcClient", "getGuideContent", "get_guide_content", "session"},
    {"CopilotIpcClient", "getPromptTplList", "get_prompt_tpl_list", "session"},
    {"CopilotIpcClient", "getGuessTplList", "get_guess_tpl_list", "session"},
    {"CopilotIpcClient", "getChatSession", "get_chat_session", "session"},
    {"CopilotIpcClient", "sendCompletionMsg", "send_completion_msg", "session"},
    {"CopilotIpcClient", "chatMsgComment", "chat_msg_comment", "session"},
    {"CopilotIpcClient", "commitTask", "commit_task", "session"},

    {"CopilotIpcClientRequest", "ipcAsyncCall", nullptr, "session"},
    {"CopilotIpcClientRequest", "copilotIpcAsyncCall", nullptr, "session"},
    {"CopilotIpcClientRequest", "getGuideContent", "get_guide_content", "request"},
    {"CopilotIpcClientRequest", "getGuessTplList", "get_guess_tpl_list", "request"},
    {"CopilotIpcClientRequest", "getPromptTplList", "get_prompt_tpl_list", "request"},
    {"CopilotIpcClientRequest", "getPresetList", "get_preset_q_list", "request"},
    {"CopilotIpcClientRequest", "getUserSessList", "get_user_sess_list", "request"},
    {"CopilotIpcClientRequest", "getSessMsgHistory", "get_sess_msg_history", "request"},
    {"CopilotIpcClientRequest", "chatFilePdf2Xml", "chat_file_pdf2xml", "request"},

    {"CopilotIpcClientInstructionCenter", "instructionCreate", "instructionCreate", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionEdit", "instructionEdit", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionDelete", "instructionDelete", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionDetails", "instructionDetails", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionManagerUpdate", "instructionManagerUpdate", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionManagerList", "instructionManagerList", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionOperation", "instructionOperation", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionList", "instructionList", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionComposition", "instructionComposition", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionCategory", "instructionCategory", "instruction_center"},
    {"CopilotIpcClientInstructionCenter", "instructionApply", "instructionApply", "instruction_center"},

    {"CopilotIpcClientSession", "ipcAsyncCall", nullptr, "session"},
    {"CopilotIpcClientSession", "copilotIpcAsyncCall", nullptr, "session"},
    {"CopilotIpcClientSession", "getChatSession", "get_chat_session", "session"},
    {"CopilotIpcClientSession", "closeSession", "close_session", "session"},
    {"CopilotIpcClientSession", "sendCompletionMsg", "send_completion_msg", "session"},
    {"CopilotIpcClientSession", "chatMsgComment", "chat_msg_comment", "session"},
    {"CopilotIpcClientSession", "paperFormatting", "paper_formatting", "session"},
    {"CopilotIpcClientSession", "sendCompletionVyMsg", "send_completion_vy_msg", "session"},
    {"CopilotIpcClientSession", "chatFileCreateMsg", "chat_file_create_msg", "session"},
    {"CopilotIpcClientSession", "chatFileChatPdfMsg", "chat_file_chatpdf_msg", "session"},
    {"CopilotIpcClientSession", "chatFileChatDocMsg", "chat_file_chatdoc_msg", "session"},
    {"CopilotIpcClientSession", "chatFileChatImageMsg", "chat_file_chatimage_msg", "session"},
    {"CopilotIpcClientSession", "createMsgHistory", "create_msg_history", "session"},
    {"CopilotIpcClientSession", "deleteMsgHistory", "delete_msg_history", "session"},
    {"CopilotIpcClientSession", "chatFileChatArticleMsg", "chat_file_chatarticle_msg", "session"},
    {"CopilotIpcClientSession", "chatVyCreateMsg", "chat_vy_create_msg", "session"},
    {"CopilotIpcClientSession", "chatVyInsightMsg", "chat_vy_insight_msg", "session"},

    {"ChatSession", "establishChatSession", "get_chat_session", "session"},
    {"ChatSession", "closeChatSession", "close_session", "session"},
    {"ChatSession", "chatMsgComment", "chat_msg_comment", "session"},
    {"ChatSession", "commitTask", "commit_task", "session"},
    {"ChatSession", "chatVyCreateMsg", "chat_vy_create_msg", "session"},
    {"ChatSession", "chatVyInsightMsg", "chat_vy_insight_msg", "session"},

    {"Copilot", "getUserSessList", "get_user_sess_list", "request"},
    {"Copilot", "reportSessMsgHistory", "createMsgHistory", "msg_history"},
};

inline constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

} // namespace ipcmethods
