// A long page: copilots with questions and chat sessions, IPC sessions and streamed
// answers, each object destroyed at a random point of its life, many at a time. It
// counts every callback against what was asked: an answer never delivered (lost), one
// delivered again after its last part (doubled), or one delivered for an object the page
// had destroyed (late). It runs for SOAK_SECONDS (scripts/soak sets it), prints a status
// line every ten seconds and ends with status 1 when a callback went wrong.
/* global SOAK_SECONDS, SOAK_COLLECT, gc */
var seconds = typeof SOAK_SECONDS === "number" ? SOAK_SECONDS : 20;
// With SOAK_COLLECT (scripts/soak --web) the engine's collector runs at every report: a web
// view's engine otherwise lets the page's garbage pile up for minutes before collecting, and
// its process grows by that, not by what the page keeps.
var collect = typeof SOAK_COLLECT !== "undefined" && SOAK_COLLECT && typeof gc === "function";
var inFlight = 8;             // rounds running at the same time
var settleMs = 10000;         // what is still due after this long counts as lost
var started = Date.now();
var stats = {rounds: 0, requests: 0, answers: 0, lost: 0, doubled: 0, late: 0};
var faults = {};              // "late question" etc. -> count, for the report
// The entries still awaiting their last part, {what, gone, at, parts, index, finished}, in
// an array that only grows to the most awaited at once: an entry leaves by swapping the
// last one into its place. Not a Map: Qt 5.15.8's engine reads past its table in
// Map.prototype.delete, which AddressSanitizer stops the soak for. Not an object keyed by
// a counter either: one whose keys come and go without end keeps growing inside the engine
// (new shapes, or array storage up to the highest index).
var waiting = [];
var nextKey = 0;
var seed = 12345;

function random(n) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
}

// One awaited answer stream; `gone()` says whether the page destroyed its object.
function fault(kind, what) {
    stats[kind] += 1;
    var name = kind + " " + what;
    faults[name] = (faults[name] || 0) + 1;
}

function drop(entry) {
    if (entry.index < 0)
        return;
    var last = waiting.pop();
    if (last !== entry) {
        waiting[entry.index] = last;
        last.index = entry.index;
    }
    entry.index = -1;
}

function expect(what, gone) {
    nextKey++;
    var entry = {what: what, gone: gone, at: Date.now(), parts: 0, index: waiting.length, finished: false};
    waiting.push(entry);
    stats.requests += 1;
    return function (last) {
        if (entry.finished) {
            fault("doubled", what); // after the last part
            return;
        }
        entry.parts += 1;
        stats.answers += 1;
        if (entry.gone())
            fault("late", what);
        if (last) {
            entry.finished = true;
            drop(entry);
        }
    };
}

// Entries of destroyed objects are dropped: nothing is due to them any more.
function sweep(final) {
    var now = Date.now();
    for (var i = waiting.length - 1; i >= 0; --i) {
        var entry = waiting[i];
        if (entry.gone()) {
            drop(entry);
        } else if (final || now - entry.at > settleMs) {
            fault("lost", entry.what);
            drop(entry);
        }
    }
}

function later(fn) {
    setTimeout(fn, random(3));
}

// A copilot: a streamed question, a chat session with a streamed message; destroyed at
// one of the points marked below.
function copilotRound(done) {
    var destroyAt = random(7);
    var copilot = createCopilot({view_id: host.viewId});
    var destroyed = false;
    function gone() { return destroyed; }
    function destroy() {
        // Once: a round ends one time, whichever of its paths comes first.
        if (!destroyed) {
            destroyed = true;
            copilot.destroy();
            later(done);
        }
    }
    if (destroyAt === 0)
        return destroy();
    var answered = expect("question", gone);
    copilot.receiveQuestion({bubble_id: "b-" + nextKey, question: "q"}, function (ok, message, data) {
        answered(!!data.is_end);
        if (destroyAt === 2 && !destroyed)
            destroy();
    });
    if (destroyAt === 1)
        return destroy();
    var chat = copilot.getChatSession({});
    chat.addChatSessionEstablistedListener(function (ok) {
        if (destroyed)
            return;
        if (!ok)
            return destroy();
        var message = expect("chat message", gone);
        chat.chatVyCreateMsg({data: JSON.stringify({question: "q"}), source: "soak"}, function (ok2, m2, answer) {
            message(!!answer.msg_finished || !ok2);
            if (destroyed)
                return;
            if (destroyAt === 4 || answer.msg_finished || !ok2)
                destroyAt === 5 ? chat.closeChatSession() : destroy();
        });
    });
    chat.addChatSessionClosedListener(function () {
        if (!destroyed)
            destroy();
    });
    if (destroyAt === 3)
        return destroy();
    chat.establishChatSession({platform_info: {}});
    if (destroyAt === 6)
        later(destroy);
}

// An IPC session with a streamed message, destroyed before, during or after the stream.
function sessionRound(done) {
    var destroyAt = random(4);
    var session = CopilotIpcClient.Session.create();
    var destroyed = false;
    function gone() { return destroyed; }
    function destroy() {
        if (!destroyed) {
            destroyed = true;
            session.destroy();
            later(done);
        }
    }
    if (destroyAt === 0)
        return destroy();
    var answered = expect("session message", gone);
    var result = session.sendCompletionVyMsg({data: {q: "soak"}, source: "soak"}, function (ok, message, data) {
        answered(!!data.msg_finished || !ok);
        if (!destroyed && (destroyAt === 2 || data.msg_finished || !ok))
            destroy();
    });
    if (!result.success)
        throw new Error("sendCompletionVyMsg: " + result.message);
    if (destroyAt === 1)
        destroy();
    else if (destroyAt === 3)
        later(destroy);
}

// A plain request with one answer; nothing to destroy.
function requestRound(done) {
    var answered = expect("request", function () { return false; });
    var result = CopilotIpcClient.getGuideContent({data: "{\"scene\":\"soak\"}", source: "soak"}, function (ok, m, data) {
        answered(!!data.msg_finished || !ok);
        later(done);
    });
    if (!result.success)
        throw new Error("getGuideContent: " + result.message);
}

var rounds = [copilotRound, sessionRound, requestRound];
var running = 0;
var stopping = false;

function status(word) {
    var s = stats;
    console.log("soak " + word + ": " + Math.round((Date.now() - started) / 1000) + " s, rounds " + s.rounds
                + ", requests " + s.requests + ", answers " + s.answers + ", lost " + s.lost + ", doubled " + s.doubled
                + ", late " + s.late + (Object.keys(faults).length ? " (" + JSON.stringify(faults) + ")" : ""));
}

function startRound() {
    if (stopping)
        return;
    running += 1;
    stats.rounds += 1;
    rounds[random(rounds.length)](function () {
        running -= 1;
        startRound();
    });
}

var report = setInterval(function () {
    if (collect)
        gc();
    sweep(false);
    // The stand-ins record every call for tests to read back; a long page empties them.
    host.copilotService.clearRequests();
    host.copilotManager.clearCalls();
    status("running");
}, 10000);

setTimeout(function () {
    stopping = true;
    var wait = setInterval(function () {
        if (running > 0 && Date.now() - started < (seconds * 1000) + settleMs)
            return;
        clearInterval(wait);
        clearInterval(report);
        sweep(true);
        status("done");
        host.exit(stats.lost + stats.doubled + stats.late > 0 ? 1 : 0);
    }, 100);
}, seconds * 1000);

for (var i = 0; i < inFlight; ++i)
    startRound();
