// Closes the view on the first of several streamed answers; the later answers find no
// page and are dropped, and the page still ends cleanly.
var copilot = createCopilot({view_id: host.viewId});
var answers = 0;
copilot.receiveQuestion({bubble_id: "b1", question: "stream please"}, function (ok, message, data) {
    ++answers;
    if (answers > 1)
        throw new Error("an answer reached a closed page");
    console.log("closing after", JSON.stringify(data));
    host.closeView();
});
