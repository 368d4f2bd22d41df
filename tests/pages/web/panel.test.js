// The example assistant panel in a real web view, as its user meets it: the chat session
// opens, a typed question is answered in a bubble that fills in as the answer streams,
// the energy meter and tip follow the account. Runs in examples/panel/index.html.

/** @returns {any} */
function byId(id) {
    return document.getElementById(id);
}

// Settles once check() holds, looked at again on every change of the document.
function when(check) {
    return new Promise(function (resolve) {
        if (check()) {
            resolve(undefined);
            return;
        }
        var observer = new MutationObserver(function () {
            if (check()) {
                observer.disconnect();
                resolve(undefined);
            }
        });
        observer.observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
    });
}

function ready() {
    return !byId("question").disabled;
}

// Types into the question box as a keyboard would, then presses Enter.
function type(text) {
    var box = byId("question");
    box.focus();
    for (var i = 0; i < text.length; ++i) {
        box.value += text[i];
        box.dispatchEvent(new InputEvent("input", {data: text[i], inputType: "insertText", bubbles: true}));
    }
    box.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter", bubbles: true, cancelable: true}));
}

test("the chat session opens and the question box is ready", function () {
    return when(ready).then(function () {
        assert.match(byId("session").textContent, /^session \S+$/);
        assert.equal(document.activeElement, byId("question"));
    });
});

test("a typed question is answered in a bubble that fills in as the answer streams", function () {
    var question = "What can you do for this document?";
    var seen = [];
    return when(ready).then(function () {
        type(question);
        var bubbles = document.querySelectorAll("#chat .bubble");
        assert.equal(bubbles.length, 2);
        assert.equal(bubbles[0].className, "bubble mine");
        assert.equal(bubbles[0].textContent, question);
        var answer = bubbles[1];
        assert.ok(answer.classList.contains("streaming"), "the answer is still streaming");
        assert.equal(byId("question").value, "", "the box is emptied");
        assert.equal(byId("question").disabled, true, "no second question while one is answered");
        return when(function () {
            if (seen[seen.length - 1] !== answer.textContent)
                seen.push(answer.textContent);
            return !answer.classList.contains("streaming");
        }).then(function () {
            assert.equal(answer.textContent,
                         "I can summarise this document, suggest a title, and rewrite any paragraph you select.");
            assert.ok(seen.indexOf("I can summarise this document,") >= 0, "the first part showed alone: " + seen.join(" | "));
            var sent = host.copilotService.requests("chat_vy_create_msg");
            assert.deepEqual(sent[sent.length - 1].params.data, {question: question});
            assert.equal(sent[sent.length - 1].params.source, "assistant-panel");
            assert.equal(byId("question").disabled, false, "ready for the next question");
        });
    });
});

test("the energy meter and tip of the default scenario", function () {
    return when(function () { return !byId("energy").hidden; }).then(function () {
        assert.equal(byId("energy-text").textContent, "750 of 1000 points left");
        assert.equal(byId("energy-fill").style.width, "75%");
        assert.equal(byId("energy-tip").textContent, "Left: 750/1000");
        assert.equal(byId("energy-tip").hidden, false);
        assert.equal(byId("energy").classList.contains("low"), false);
    });
});

test("a change of the account's points reaches the meter", function () {
    host.account.load({privileges: {ai_points_cn: {id: "pts-1", total: 1000, consumed: 950, expiry: -1}}});
    host.account.notifyPrivilegeChanged();
    return when(function () { return byId("energy-text").textContent === "50 of 1000 points left"; }).then(function () {
        assert.equal(byId("energy-fill").style.width, "5%");
        assert.equal(byId("energy").classList.contains("low"), true, "shown as running low");
    });
});

test("the panel as the window shows it is not blank", function () {
    return host.screenshot().then(function (shot) {
        assert.equal(shot.width, 420);
        assert.equal(shot.height, 640);
        assert.ok(shot.colors > 50, "distinct colours: " + shot.colors);
    });
});
