/*
 * Holds the strings that pick an operation on the copilot channels, and the type names that go
 * with their arguments. On session and request channels the member called is "copilotIpcCall" and
 * the method name sits inside the argument record. On the instruction-center and history channels
 * the name is itself the member called. The strings are a contract with the receiving side:
 * changing one changes what is asked for, while the constants' own names matter to this program
 * alone.
 */
#pragma once

#include <QString>

// Members and IPC method names sent to the copilot service, one place for all families.
namespace ipcmethod {

// Goes in the member place of asyncCall(). As an inline variable it is one object shared by the
// source files that include this header.
inline const QString kCopilotIpcCall = QStringLiteral("copilotIpcCall");

// Session and request channels (argument record through "copilotIpcCall").
inline const QString kChatMsgComment = QStringLiteral("chat_msg_comment");
inline const QString kCommitTask = QStringLiteral("commit_task");
// The session proxy considers its session open once this request has gone out.
inline const QString kGetChatSession = QStringLiteral("get_chat_session");
inline const QString kGetGuessTplList = QStringLiteral("get_guess_tpl_list");
inline const QString kGetGuideContent = QStringLiteral("get_guide_content");
inline const QString kGetPromptTplList = QStringLiteral("get_prompt_tpl_list");
inline const QString kSendCompletionMsg = QStringLiteral("send_completion_msg");
inline const QString kChatFilePdf2Xml = QStringLiteral("chat_file_pdf2xml");
// The text has a "q" that the constant's name lacks, so it cannot be derived from the name.
inline const QString kGetPresetList = QStringLiteral("get_preset_q_list");
inline const QString kGetSessMsgHistory = QStringLiteral("get_sess_msg_history");
inline const QString kGetUserSessList = QStringLiteral("get_user_sess_list");
inline const QString kChatVyCreateMsg = QStringLiteral("chat_vy_create_msg");
inline const QString kChatVyInsightMsg = QStringLiteral("chat_vy_insight_msg");
inline const QString kChatFileChatArticleMsg = QStringLiteral("chat_file_chatarticle_msg");
inline const QString kChatFileChatDocMsg = QStringLiteral("chat_file_chatdoc_msg");
inline const QString kChatFileChatImageMsg = QStringLiteral("chat_file_chatimage_msg");
inline const QString kChatFileChatPdfMsg = QStringLiteral("chat_file_chatpdf_msg");
inline const QString kChatFileCreateMsg = QStringLiteral("chat_file_create_msg");
inline const QString kCloseSession = QStringLiteral("close_session");
inline const QString kCreateMsgHistory = QStringLiteral("create_msg_history");
inline const QString kDeleteMsgHistory = QStringLiteral("delete_msg_history");
inline const QString kPaperFormatting = QStringLiteral("paper_formatting");
inline const QString kSendCompletionVyMsg = QStringLiteral("send_completion_vy_msg");

// Instruction-center and message-history channels: the member is the method itself.
inline const QString kInstructionApply = QStringLiteral("instructionApply");
inline const QString kInstructionCategory = QStringLiteral("instructionCategory");
inline const QString kInstructionComposition = QStringLiteral("instructionComposition");
inline const QString kInstructionCreate = QStringLiteral("instructionCreate");
inline const QString kInstructionDelete = QStringLiteral("instructionDelete");
inline const QString kInstructionDetails = QStringLiteral("instructionDetails");
inline const QString kInstructionEdit = QStringLiteral("instructionEdit");
inline const QString kInstructionList = QStringLiteral("instructionList");
inline const QString kInstructionManagerList = QStringLiteral("instructionManagerList");
inline const QString kInstructionManagerUpdate = QStringLiteral("instructionManagerUpdate");
inline const QString kInstructionOperation = QStringLiteral("instructionOperation");
// Not interchangeable with kCreateMsgHistory: that one is "create_msg_history" and goes inside a
// record, this one is called as a member.
inline const QString kMsgHistoryCreate = QStringLiteral("createMsgHistory");

// Type names of the generic arguments handed to a channel.
inline constexpr const char kIpcArgTypeName[] = "const mirelo::VIraduzuIpcArg&";
// A char array like the one above, since QGenericArgument takes its type name as const char* and
// keeps just the pointer; static storage keeps it valid.
inline constexpr const char kVariantMapTypeName[] = "QVariantMap";

} // namespace ipcmethod
