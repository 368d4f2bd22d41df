// Makes the module log a few lines, then dies of an uncaught error.
CopilotIpcClient.Request.getCopilotCommonConfig();
throw new Error("page error after logging");
