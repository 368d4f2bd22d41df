// An assistant panel: checks the agreement, creates the page's copilot, opens a chat
// session, and answers each question in a bubble that fills in as the answer streams.
// The energy meter and tip follow the account's points.
"use strict";

var panel = {
    copilot: null,
    chat: null,
    busy: false
};

/** @returns {any} an element of the panel (the form's elements among them) */
function $(id) {
    return document.getElementById(id);
}

function setSession(text) {
    $("session").textContent = text;
}

function addBubble(kind, text) {
    var hint = document.querySelector("#chat .hint");
    if (hint)
        hint.remove();
    var bubble = document.createElement("div");
    bubble.className = "bubble " + kind;
    bubble.textContent = text;
    $("chat").appendChild(bubble);
    bubble.scrollIntoView({block: "end"});
    return bubble;
}

function setReady(ready) {
    $("question").disabled = !ready;
    $("send").disabled = !ready;
    if (ready)
        $("question").focus();
}

// The energy state as AiEnergy reports it: {showWidget, energyRatio, totalEnergy,
// consumeEnergy, show_tip, tips_text, ...}.
function showEnergy(state) {
    var box = $("energy");
    if (!state || !state.showWidget) {
        box.hidden = true;
        return;
    }
    var total = state.totalEnergy || 0;
    var left = Math.max(0, total - (state.consumeEnergy || 0));
    box.hidden = false;
    box.classList.toggle("low", state.energyStatus > 0);
    $("energy-fill").style.width = state.energyRatio || "0%";
    $("energy-text").textContent = left + " of " + total + " points left";
    var tip = $("energy-tip");
    tip.textContent = state.tips_text || "";
    tip.hidden = !state.tips_text;
}

function refreshEnergy() {
    AiEnergy.updatePrivilegeInfo({}, function (ok, message, state) {
        if (ok)
            showEnergy(state);
    });
}

function startEnergy() {
    // The tip configuration names where the widget shows; this panel is the task pane.
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function (ok) {
        if (ok)
            refreshEnergy();
    });
    AiEnergy.addEventListener("notityShowConsumeTip", function (ok, message, state) {
        if (ok)
            showEnergy(state);
    });
}

function partText(part) {
    if (part && typeof part.text === "string")
        return part.text;
    return typeof part === "string" ? part : JSON.stringify(part);
}

function ask(question) {
    if (panel.busy || !panel.chat)
        return;
    addBubble("mine", question);
    var answer = addBubble("theirs streaming", "");
    panel.busy = true;
    setReady(false);
    function done() {
        answer.classList.remove("streaming");
        panel.busy = false;
        setReady(true);
        refreshEnergy();
    }
    var sent = panel.chat.chatVyCreateMsg({data: JSON.stringify({question: question}), source: "assistant-panel"},
        function (ok, message, data) {
            if (!ok) {
                answer.classList.add("failed");
                answer.textContent = "The answer failed: " + message;
                done();
                return;
            }
            answer.textContent += partText(data.data);
            answer.scrollIntoView({block: "end"});
            if (data.msg_finished)
                done();
        });
    if (!sent.success) {
        answer.classList.add("failed");
        answer.textContent = "The question was not sent: " + sent.message;
        done();
    }
}

function openChat() {
    panel.copilot = createCopilot({view_id: host.viewId});
    panel.chat = panel.copilot.getChatSession({});
    panel.chat.addChatSessionEstablistedListener(function (ok, message, data) {
        if (!ok) {
            setSession("no session: " + message);
            return;
        }
        setSession("session " + data.chat_sess_id);
        setReady(true);
    });
    panel.chat.addChatSessionClosedListener(function () {
        setSession("session closed");
        setReady(false);
    });
    panel.chat.establishChatSession({platform_info: {}});
}

function start() {
    $("ask").addEventListener("submit", function (event) {
        event.preventDefault();
        var question = $("question").value.trim();
        if (!question)
            return;
        $("question").value = "";
        ask(question);
    });
    $("question").addEventListener("keydown", function (event) {
        if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            $("ask").requestSubmit();
        }
    });
    window.addEventListener("pagehide", function () {
        if (panel.chat)
            panel.chat.closeChatSession();
        if (panel.copilot)
            panel.copilot.destroy();
    });

    startEnergy();
    Protocol.isAcceptedProtocol({protocolName: "privacy"}, function (answer) {
        if (!answer || !answer.result || !answer.isAccepted) {
            setSession("the agreement is not accepted yet");
            return;
        }
        openChat();
    });
}

start();
