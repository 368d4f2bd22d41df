// An assistant page: checks the agreement, creates its copilot, opens a chat session,
// asks a question, prints the answer as it streams in, asks the copilot for a title,
// shows the energy state and ends.
"use strict";

var copilot = null;
var chat = null;

function finish(code, text) {
    if (text)
        console.log(text);
    if (chat)
        chat.closeChatSession();
    if (copilot)
        copilot.destroy();
    host.exit(code);
}

// updatePrivilegeInfo answers {showWidget: false} unless getQelminConfig({show_position})
// has answered first.
function showEnergy(next) {
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function (success, message, config) {
        if (!success) {
            console.log("energy: unavailable (" + message + ")");
            next();
            return;
        }
        AiEnergy.updatePrivilegeInfo({}, function (ok, text, state) {
            if (!state.showWidget)
                console.log("energy: not shown here");
            else
                console.log("energy: " + state.energyRatio + " left (" + (state.totalEnergy - state.consumeEnergy)
                            + " of " + state.totalEnergy + " points)"
                            + (state.show_tip ? ", tip: " + state.tips_text : "")
                            + ", warning below " + Math.round(config.midValue * 100) + "%");
            next();
        });
    });
}

// A question to the copilot itself: its reply streams in parts until is_end.
function askCopilot(next) {
    var bubble = copilot.createBubbleId();
    copilot.receiveQuestion({bubble_id: bubble.data.bubble_id, question: "Suggest a title"},
        function (success, message, reply) {
            console.log("copilot (" + reply.msg_seq + "): " + reply.content);
            if (reply.is_end)
                next();
        });
}

function ask(question) {
    console.log("you: " + question);
    var sent = chat.chatVyCreateMsg({data: JSON.stringify({question: question}), source: "assistant-page"},
        function (success, message, data) {
            if (!success) {
                finish(1, "assistant: the answer failed: " + message);
                return;
            }
            var part = data.data;
            var shown = part && typeof part.text === "string" ? part.text
                      : (typeof part === "string" ? part : JSON.stringify(part));
            console.log("assistant: " + shown);
            // An IPC answer stream ends with msg_finished.
            if (data.msg_finished)
                askCopilot(function () { showEnergy(function () { finish(0, "done"); }); });
        });
    if (!sent.success)
        finish(1, "assistant: the question was not sent: " + sent.message);
}

function openChat() {
    chat = copilot.getChatSession({});
    chat.addChatSessionEstablistedListener(function (success, message, data) {
        if (!success) {
            finish(1, "chat session refused: " + message);
            return;
        }
        console.log("chat session " + data.chat_sess_id + " open");
        ask("What can you do for this document?");
    });
    chat.establishChatSession({platform_info: {}});
}

function start() {
    Protocol.isAcceptedProtocol({protocolName: "privacy"}, function (answer) {
        if (!answer || !answer.result || !answer.isAccepted) {
            finish(0, "the agreement is not accepted yet; nothing to do");
            return;
        }
        console.log("agreement accepted");
        copilot = createCopilot({view_id: host.viewId});
        openChat();
    });
}

start();
