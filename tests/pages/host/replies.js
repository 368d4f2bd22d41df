// The replies to a question as the scenario scripts them, in order.
var copilot = createCopilot({view_id: host.viewId});
var parts = [];
copilot.receiveQuestion({bubble_id: copilot.createBubbleId().data.bubble_id}, function (success, message, reply) {
    parts.push(reply.content);
    if (reply.is_end) {
        console.log("replied: " + parts.join("|"));
        copilot.destroy();
    }
});
