setTimeout(function () { null.missing(); }, 0);
