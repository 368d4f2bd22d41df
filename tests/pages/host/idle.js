// Nothing is left to wait for once the timer ran: the page ends by itself with 0.
setTimeout(function () { console.log("all done"); }, 10);
